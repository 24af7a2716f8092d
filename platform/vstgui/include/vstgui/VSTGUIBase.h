#pragma once

// Basic types of the GUI toolkit: coordinates, the reference-counted object base and the
// intrusive shared pointer that holds such objects.
//
// Threads: the whole toolkit runs on the host's GUI thread. No object of it may be touched from
// another thread; reference counts are plain integers for that reason.

#include <cstddef>
#include <cstdint>
#include <utility>

namespace VSTGUI {

using CCoord = double;

// Answer of CBaseObject::notify.
enum CMessageResult : int32_t
{
    kMessageUnknown = 0,  // the message was not understood
    kMessageNotified = 1, // the message was handled
};

// Base of every reference-counted toolkit object. A new object has a count of 1, owned by its
// creator; forget() at a count of 1 deletes it.
class CBaseObject
{
public:
    CBaseObject() = default;
    CBaseObject(const CBaseObject&) = delete;
    CBaseObject& operator=(const CBaseObject&) = delete;
    virtual ~CBaseObject() = default;

    void remember() { ++refCount; }
    void forget()
    {
        if (--refCount == 0)
            delete this;
    }
    int32_t getNbReference() const { return refCount; }

    // A message from another object (timers send kMsgTimer, compared by address).
    virtual CMessageResult notify(CBaseObject* sender, const char* message)
    {
        (void)sender;
        (void)message;
        return kMessageUnknown;
    }

private:
    int32_t refCount = 1;
};

// Intrusive pointer over a CBaseObject: remembers on copy, forgets on release.
template <class T> class SharedPointer
{
public:
    SharedPointer() = default;
    SharedPointer(std::nullptr_t) {}
    // Takes an additional reference (remember) to ptr.
    explicit SharedPointer(T* ptr, bool remember = true) : p(ptr)
    {
        if (p && remember)
            p->remember();
    }
    SharedPointer(const SharedPointer& o) : p(o.p)
    {
        if (p)
            p->remember();
    }
    SharedPointer(SharedPointer&& o) noexcept : p(o.p) { o.p = nullptr; }
    template <class U> SharedPointer(const SharedPointer<U>& o) : p(o.get())
    {
        if (p)
            p->remember();
    }
    ~SharedPointer() { reset(); }

    SharedPointer& operator=(const SharedPointer& o)
    {
        if (o.p)
            o.p->remember();
        reset();
        p = o.p;
        return *this;
    }
    SharedPointer& operator=(SharedPointer&& o) noexcept
    {
        if (this != &o) {
            reset();
            p = o.p;
            o.p = nullptr;
        }
        return *this;
    }
    SharedPointer& operator=(std::nullptr_t)
    {
        reset();
        return *this;
    }

    void reset()
    {
        T* old = p;
        p = nullptr;
        if (old)
            old->forget();
    }
    // Hands the reference to the caller; the pointer becomes null.
    T* release()
    {
        T* old = p;
        p = nullptr;
        return old;
    }

    T* get() const { return p; }
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
    explicit operator bool() const { return p != nullptr; }
    bool operator==(const SharedPointer& o) const { return p == o.p; }
    bool operator==(const T* o) const { return p == o; }

private:
    T* p = nullptr;
};

// Adopts the creation reference of a new object (count 1) without adding one.
template <class T> SharedPointer<T> owned(T* ptr)
{
    return SharedPointer<T>(ptr, false);
}

template <class T, class... Args> SharedPointer<T> makeOwned(Args&&... args)
{
    return owned(new T(std::forward<Args>(args)...));
}

} // namespace VSTGUI
