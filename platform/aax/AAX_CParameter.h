#pragma once

// Host parameters of the library: an identifier and name, a value kept as a real value of type T
// and presented to the host normalized (0..1) through a taper, a display for value texts, and the
// type and step count the host shows. A parameter asks the host's automation for changes
// (SetNormalizedValue) and takes the host's answer quietly (UpdateNormalizedValue).
// All calls on the host's non-real-time threads. The value is set by one host thread while
// another reads it (a view opening on the GUI thread reports every value), so it is an atomic.

#include "AAX.h"
#include "AAX_IHost.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

// The step count the library gives a continuous parameter until told otherwise.
constexpr int32_t kAAXDefaultContinuousSteps = 128;

class AAX_IParameter
{
public:
    virtual ~AAX_IParameter() = default;
    virtual const char* Identifier() const = 0;
    virtual const char* Name() const = 0;
    virtual double GetNormalizedValue() const = 0;
    // Asks the host for the value; without automation the value is taken at once.
    virtual void SetNormalizedValue(double value) = 0;
    // Takes a value quietly: no request to the host.
    virtual void UpdateNormalizedValue(double value) = 0;
    virtual double GetNormalizedDefaultValue() const = 0;
    virtual void SetNumberOfSteps(uint32_t steps) = 0;
    virtual uint32_t GetNumberOfSteps() const = 0;
    virtual void SetType(AAX_EParameterType type) = 0;
    virtual AAX_EParameterType GetType() const = 0;
    virtual bool Automatable() const = 0;
    virtual void SetAutomationDelegate(AAX_IAutomationDelegate* delegate) = 0;
    virtual void Touch() = 0;
    virtual void Release() = 0;
    // The value text of a normalized value.
    virtual void GetValueString(double normalizedValue, int32_t maxChars, AAX_CString* text) const = 0;
    // The standard single-value packet: the real value in 4 bytes (a bool as a 32-bit integer
    // 0 or 1, a float as a 32-bit float). Returns the bytes written.
    virtual uint32_t GetPacketData(void* out, uint32_t capacity) const = 0;
};

template <typename T> class AAX_ITaperDelegate
{
public:
    virtual ~AAX_ITaperDelegate() = default;
    virtual T NormalizedToReal(double normalized) const = 0;
    virtual double RealToNormalized(T real) const = 0;
};

template <typename T> class AAX_CLinearTaperDelegate final : public AAX_ITaperDelegate<T>
{
public:
    AAX_CLinearTaperDelegate(T minValue, T maxValue) : minimum(minValue), maximum(maxValue) {}
    T NormalizedToReal(double normalized) const override
    {
        return T(double(minimum) + std::clamp(normalized, 0.0, 1.0) * (double(maximum) - double(minimum)));
    }
    double RealToNormalized(T real) const override
    {
        const double span = double(maximum) - double(minimum);
        return span == 0.0 ? 0.0 : std::clamp((double(real) - double(minimum)) / span, 0.0, 1.0);
    }

private:
    T minimum;
    T maximum;
};

class AAX_CBinaryTaperDelegate final : public AAX_ITaperDelegate<bool>
{
public:
    bool NormalizedToReal(double normalized) const override { return normalized >= 0.5; }
    double RealToNormalized(bool real) const override { return real ? 1.0 : 0.0; }
};

template <typename T> class AAX_IDisplayDelegate
{
public:
    virtual ~AAX_IDisplayDelegate() = default;
    virtual void ValueToString(T value, int32_t maxChars, AAX_CString* text) const = 0;
};

template <typename T> class AAX_CNumberDisplayDelegate final : public AAX_IDisplayDelegate<T>
{
public:
    explicit AAX_CNumberDisplayDelegate(int32_t decimals) : precision(decimals) {}
    void ValueToString(T value, int32_t maxChars, AAX_CString* text) const override
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*f", int(precision), double(value));
        if (maxChars >= 0 && size_t(maxChars) < std::strlen(buffer))
            buffer[maxChars] = 0;
        text->Set(buffer);
    }

private:
    int32_t precision;
};

class AAX_CBinaryDisplayDelegate final : public AAX_IDisplayDelegate<bool>
{
public:
    AAX_CBinaryDisplayDelegate(const char* offText, const char* onText) : off(offText), on(onText) {}
    void ValueToString(bool value, int32_t maxChars, AAX_CString* text) const override
    {
        std::string s = value ? on : off;
        if (maxChars >= 0 && size_t(maxChars) < s.size())
            s.resize(size_t(maxChars));
        text->Set(s.c_str());
    }

private:
    std::string off;
    std::string on;
};

template <typename T> class AAX_CParameter final : public AAX_IParameter
{
public:
    AAX_CParameter(const char* id, const char* name, T defaultValue,
                   std::unique_ptr<AAX_ITaperDelegate<T>> taper,
                   std::unique_ptr<AAX_IDisplayDelegate<T>> display, bool automatable)
        : identifier(id), displayName(name), taperDelegate(std::move(taper)),
          displayDelegate(std::move(display)), isAutomatable(automatable)
    {
        defaultNormalized = taperDelegate->RealToNormalized(defaultValue);
        normalized.store(defaultNormalized, std::memory_order_relaxed);
        if constexpr (std::is_same_v<T, bool>) {
            steps = 2;
            type = AAX_eParameterType_Discrete;
        }
    }

    const char* Identifier() const override { return identifier.c_str(); }
    const char* Name() const override { return displayName.c_str(); }
    double GetNormalizedValue() const override { return normalized.load(std::memory_order_acquire); }
    void SetNormalizedValue(double value) override
    {
        value = clampNormalized(value);
        if (automation)
            automation->PostSetValueRequest(Identifier(), value);
        else
            normalized.store(value, std::memory_order_release);
    }
    void UpdateNormalizedValue(double value) override
    {
        normalized.store(clampNormalized(value), std::memory_order_release);
    }
    double GetNormalizedDefaultValue() const override { return defaultNormalized; }
    void SetNumberOfSteps(uint32_t count) override { steps = count; }
    uint32_t GetNumberOfSteps() const override { return steps; }
    void SetType(AAX_EParameterType t) override { type = t; }
    AAX_EParameterType GetType() const override { return type; }
    bool Automatable() const override { return isAutomatable; }
    void SetAutomationDelegate(AAX_IAutomationDelegate* delegate) override
    {
        automation = delegate;
        if (automation && isAutomatable)
            automation->RegisterParameter(Identifier());
    }
    void Touch() override
    {
        if (automation)
            automation->PostTouchRequest(Identifier());
    }
    void Release() override
    {
        if (automation)
            automation->PostReleaseRequest(Identifier());
    }
    void GetValueString(double value, int32_t maxChars, AAX_CString* text) const override
    {
        if (text)
            displayDelegate->ValueToString(taperDelegate->NormalizedToReal(clampNormalized(value)), maxChars,
                                           text);
    }
    uint32_t GetPacketData(void* out, uint32_t capacity) const override
    {
        if (!out || capacity < 4)
            return 0;
        const T real = taperDelegate->NormalizedToReal(normalized.load(std::memory_order_acquire));
        if constexpr (std::is_same_v<T, bool>) {
            const int32_t word = real ? 1 : 0;
            std::memcpy(out, &word, 4);
        } else {
            const float word = float(real);
            std::memcpy(out, &word, 4);
        }
        return 4;
    }

private:
    static double clampNormalized(double value)
    {
        return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    }

    std::string identifier;
    std::string displayName;
    std::unique_ptr<AAX_ITaperDelegate<T>> taperDelegate;
    std::unique_ptr<AAX_IDisplayDelegate<T>> displayDelegate;
    bool isAutomatable;
    std::atomic<double> normalized{0.0};
    static_assert(std::atomic<double>::is_always_lock_free);
    double defaultNormalized = 0.0;
    uint32_t steps = kAAXDefaultContinuousSteps;
    AAX_EParameterType type = AAX_eParameterType_Continuous;
    AAX_IAutomationDelegate* automation = nullptr;
};
