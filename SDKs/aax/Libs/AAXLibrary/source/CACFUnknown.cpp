/*
 * Reference-counted base object: every instance counts itself in a process-wide atomic total, and
 * its own count, reached through the nested private unknown, decides its life. When a release
 * brings the count to zero, FinalRelease runs first and then ReclaimMemory deletes the object, so
 * anything FinalRelease touches is still alive.
 */
#include "CACFUnknown.h"
#include "AAX_UIDs.h"

std::atomic<acfUInt32> CACFUnknown::m_ActiveObjects { 0 };

CACFUnknown::CACFUnknown()
    : m_pUnkOuter (&m_PrivateUnknown),
      m_PrivateUnknown (this)
{
    m_ActiveObjects.fetch_add (1);
}

CACFUnknown::~CACFUnknown()
{
    m_ActiveObjects.fetch_sub (1);
}

ACFRESULT CACFUnknown::InitializeInstance (IACFUnknown*) { return ACF_OK; }
void CACFUnknown::FinalRelease() {}

void CACFUnknown::ReclaimMemory()
{
    delete this;
}

ACFRESULT CACFUnknown::InternalQueryInterface (const acfIID& riid, void** ppvObjOut)
{
    if (ppvObjOut == nullptr)
        return ACF_E_POINTER;

    *ppvObjOut = nullptr;
    // Only the base unknown interface is answered here; the returned pointer is the private
    // unknown, counted once for the caller.
    if (riid == IID_IACFUnknown)
    {
        *ppvObjOut = static_cast<IACFUnknown*> (&m_PrivateUnknown);
        m_PrivateUnknown.AddRef();
        return ACF_OK;
    }
    return ACF_E_NOINTERFACE;
}

acfUInt32 CACFUnknown::InternalAddRef()
{
    return m_cRef.fetch_add (1) + 1;
}

acfUInt32 CACFUnknown::InternalRelease()
{
    const acfUInt32 count = m_cRef.fetch_sub (1) - 1;
    if (count == 0)
    {
        FinalRelease();
        ReclaimMemory();
    }
    return count;
}

acfUInt32 CACFUnknown::GetActiveObjectCount()
{
    return m_ActiveObjects.load();
}

ACFRESULT CACFUnknown::PrivateUnknown::QueryInterface (const acfIID& riid, void** ppvObjOut) { return m_This->InternalQueryInterface (riid, ppvObjOut); }
acfUInt32 CACFUnknown::PrivateUnknown::AddRef() { return m_This->InternalAddRef(); }
acfUInt32 CACFUnknown::PrivateUnknown::Release() { return m_This->InternalRelease(); }
