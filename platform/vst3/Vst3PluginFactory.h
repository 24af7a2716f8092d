#pragma once

// A VST3 class factory: the host reads the vendor and the classes and creates instances by
// class id. Written for this project because the packaged SDK copy leaves it out.

#include "pluginterfaces/base/ipluginbase.h"

#include <atomic>

namespace Steinberg {

class CPluginFactory : public IPluginFactory3
{
public:
    // Makes a class instance; context is what registerClass was given. Returns an object with
    // one reference, or null.
    using CreateFunction = FUnknown* (*)(void* context);

    // `slot`, when given, is cleared when the factory is destroyed (the module keeps its one
    // factory there).
    CPluginFactory(const PFactoryInfo& info, CPluginFactory** slot = nullptr);
    virtual ~CPluginFactory();

    CPluginFactory(const CPluginFactory&) = delete;
    CPluginFactory& operator=(const CPluginFactory&) = delete;

    // Adds a class; false when the table is full or the arguments are missing.
    bool registerClass(const PClassInfo2& info, CreateFunction create, void* context = nullptr);
    // Whether a class with this id is registered.
    bool isClassRegistered(const FUID& cid) const;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE;
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE;
    uint32 PLUGIN_API release() SMTG_OVERRIDE;

    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) SMTG_OVERRIDE;
    int32 PLUGIN_API countClasses() SMTG_OVERRIDE;
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) SMTG_OVERRIDE;
    tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) SMTG_OVERRIDE;
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) SMTG_OVERRIDE;
    tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) SMTG_OVERRIDE;
    tresult PLUGIN_API setHostContext(FUnknown* context) SMTG_OVERRIDE;

    static constexpr int32 kMaxClasses = 8;

private:
    struct ClassEntry
    {
        PClassInfo2 info;
        CreateFunction create = nullptr;
        void* context = nullptr;
    };

    std::atomic<uint32> refCount{1};
    PFactoryInfo factoryInfo;
    ClassEntry classes[kMaxClasses];
    int32 classCount = 0;
    CPluginFactory** slot = nullptr;
};

} // namespace Steinberg
