#include "ZUBViewWrapper.h"

#include "ZUBBaseParametersController.h"
#include "ZUBVST24MasterController.h"

ZUBViewWrapper::ZUBViewWrapper(ZUBVST24MasterController* master) : master(master)
{
}

void ZUBViewWrapper::editParameter(int32_t index, double value)
{
    if (master == nullptr)
        return;
    master->automateHostParameter(index, value);
    ZUBBaseParametersController* productController = master->getParametersController();
    if (productController == nullptr || master->viewEditNotifying)
        return;
    master->viewEditNotifying = true;
    productController->onParameterChanged(uint32_t(index), value);
    master->viewEditNotifying = false;
}
