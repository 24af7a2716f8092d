/*
 * Implements the VST3 class factory over a fixed table of at most kMaxClasses entries.
 * registerClass fills the table, the getClassInfo calls read it by index, and createInstance finds
 * an entry by class id, calls its create function and returns the requested interface. The factory
 * starts with one reference and deletes itself on its last release.
 */
#include "Vst3PluginFactory.h"

#include <cstring>

namespace Steinberg {

CPluginFactory::CPluginFactory(const PFactoryInfo& info, CPluginFactory** slot_)
    : factoryInfo(info), slot(slot_)
{
}

CPluginFactory::~CPluginFactory()
{
    // Clears the slot only while it still points here, so a different factory stored there is
    // kept.
    if (slot && *slot == this)
        *slot = nullptr;
}

bool CPluginFactory::registerClass(const PClassInfo2& info, CreateFunction create, void* context)
{
    // Entries are never removed: with 8 registered, the ninth call answers false and leaves the
    // table unchanged.
    if (!create || classCount >= kMaxClasses)
        return false;
    ClassEntry& entry = classes[classCount++];
    entry.info = info;
    entry.create = create;
    entry.context = context;
    return true;
}

bool CPluginFactory::isClassRegistered(const FUID& cid) const
{
    for (int32 i = 0; i < classCount; ++i)
        if (FUID::fromTUID(classes[i].info.cid) == cid)
            return true;
    return false;
}

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IPluginFactory)
    QUERY_INTERFACE(iid, obj, IPluginFactory::iid, IPluginFactory)
    QUERY_INTERFACE(iid, obj, IPluginFactory2::iid, IPluginFactory2)
    QUERY_INTERFACE(iid, obj, IPluginFactory3::iid, IPluginFactory3)
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API CPluginFactory::addRef()
{
    return refCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32 PLUGIN_API CPluginFactory::release()
{
    // fetch_sub returns the old count, so subtracting one gives what is left; for example, 1
    // becomes 0 and the factory deletes itself.
    const uint32 left = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (!info)
        return kInvalidArgument;
    std::memcpy(info, &factoryInfo, sizeof(PFactoryInfo));
    return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses()
{
    return classCount;
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    if (!info || index < 0 || index >= classCount)
        return kInvalidArgument;
    const PClassInfo2& c = classes[index].info;
    *info = PClassInfo(c.cid, c.cardinality, c.category, c.name);
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    if (!info || index < 0 || index >= classCount)
        return kInvalidArgument;
    std::memcpy(info, &classes[index].info, sizeof(PClassInfo2));
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    if (!info || index < 0 || index >= classCount)
        return kInvalidArgument;
    info->fromAscii(classes[index].info);
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    if (!cid || !iid)
        return kInvalidArgument;
    // Returns at the first matching id, so a class id registered twice always creates from its
    // earlier entry.
    for (int32 i = 0; i < classCount; ++i) {
        const ClassEntry& entry = classes[i];
        if (std::memcmp(entry.info.cid, cid, sizeof(TUID)) != 0)
            continue;
        FUnknown* instance = entry.create(entry.context);
        if (!instance)
            return kOutOfMemory;
        const tresult result = instance->queryInterface(iid, obj);
        // Drops the create function's reference, leaving obj with only the one queryInterface
        // added; when the query failed, this is the instance's last reference.
        instance->release();
        if (result != kResultOk)
            *obj = nullptr;
        return result;
    }
    return kNoInterface;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* /*context*/)
{
    return kNotImplemented;
}

} // namespace Steinberg
