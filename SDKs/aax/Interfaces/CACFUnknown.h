#pragma once
// Reference-counting base of every object the plug-in hands to the host. The object's own
// QueryInterface, AddRef and Release are delegated to its outer unknown, which in this program is
// always the object's private unknown.

#include "ACF/acfunknown.h"

#include <atomic>

class CACFUnknown
{
public:
    CACFUnknown();
    virtual ~CACFUnknown();

    virtual ACFRESULT InitializeInstance (IACFUnknown* pUnkOuter);
    virtual void FinalRelease();
    virtual void ReclaimMemory();
    virtual ACFRESULT InternalQueryInterface (const acfIID& riid, void** ppvObjOut);
    virtual acfUInt32 InternalAddRef();
    virtual acfUInt32 InternalRelease();

    /** Number of live objects of this kind in the process. */
    static acfUInt32 GetActiveObjectCount();

    IACFUnknown* GetOuterUnknown() const noexcept { return m_pUnkOuter; }
    IACFUnknown* GetPrivateUnknown() noexcept { return &m_PrivateUnknown; }

    CACFUnknown (const CACFUnknown&) = delete;
    CACFUnknown& operator= (const CACFUnknown&) = delete;

protected:
    class PrivateUnknown : public IACFUnknown
    {
    public:
        explicit PrivateUnknown (CACFUnknown* owner) noexcept : m_This (owner) {}
        ACFRESULT QueryInterface (const acfIID& riid, void** ppvObjOut) override;
        acfUInt32 AddRef() override;
        acfUInt32 Release() override;
        virtual ~PrivateUnknown() = default;

    private:
        CACFUnknown* m_This;
    };

private:
    std::atomic<acfUInt32> m_cRef { 0 };
    IACFUnknown* m_pUnkOuter;
    PrivateUnknown m_PrivateUnknown;

    static std::atomic<acfUInt32> m_ActiveObjects;
};
