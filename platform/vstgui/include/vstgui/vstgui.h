#pragma once

// The whole public surface of the GUI toolkit.

#include "vstgui/CBitmap.h"
#include "vstgui/CButtonState.h"
#include "vstgui/CColor.h"
#include "vstgui/CControl.h"
#include "vstgui/CDrawContext.h"
#include "vstgui/CFontDesc.h"
#include "vstgui/CFrame.h"
#include "vstgui/CGeometry.h"
#include "vstgui/CNewFileSelector.h"
#include "vstgui/COffscreenContext.h"
#include "vstgui/COptionMenu.h"
#include "vstgui/CTextEdit.h"
#include "vstgui/CTextLabel.h"
#include "vstgui/CVSTGUITimer.h"
#include "vstgui/CView.h"
#include "vstgui/CViewContainer.h"
#include "vstgui/IPlatformFrame.h"
#include "vstgui/VSTGUIBase.h"
#include "vstgui/VSTGUIEditorInterface.h"
#include "vstgui/VSTGUIInit.h"
