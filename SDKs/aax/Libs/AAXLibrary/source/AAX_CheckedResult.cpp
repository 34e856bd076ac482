/*
 * Holds an AAX result code that is checked on every construction from a code and on every
 * assignment. A code outside the accepted set, which starts as only AAX_SUCCESS, is traced at high
 * priority and thrown as a ResultError. The constructor checks before AddAcceptedResult can run,
 * so there only AAX_SUCCESS passes.
 */
#include "AAX_CheckedResult.h"
#include "AAX_CHostServices.h"
#include "AAX_Exception.h"

AAX_CheckedResult::AAX_CheckedResult()
{
    ResetAcceptedResults();
}

AAX_CheckedResult::AAX_CheckedResult (AAX_Result result)
    : mCurResult (result)
{
    ResetAcceptedResults();
    Check();
}

AAX_CheckedResult& AAX_CheckedResult::operator= (AAX_Result result)
{
    mCurResult = result;
    Check();
    return *this;
}

void AAX_CheckedResult::ResetAcceptedResults()
{
    mAcceptedResults.clear();
    mAcceptedResults.insert (AAX_SUCCESS);
}

void AAX_CheckedResult::AddAcceptedResult (AAX_Result result)
{
    mAcceptedResults.insert (result);
}

void AAX_CheckedResult::Check()
{
    if (mAcceptedResults.count (mCurResult) != 0)
        return;

    const AAX::Exception::ResultError error (mCurResult);
    mLastError = mCurResult;
    // The object is left holding AAX_SUCCESS, and the failing code is kept in mLastError.
    mCurResult = AAX_SUCCESS;
    AAX_CHostServices::Trace (AAX_eTracePriorityHost_High, "AAX_CheckedResult - throwing %s", error.What().c_str());
    throw error;
}
