#pragma once
// Turns a failed result into an exception: any result outside the accepted set (normally {0})
// is traced and thrown as AAX::Exception::ResultError.

#include "AAX_Errors.h"

#include <set>

class AAX_CheckedResult
{
public:
    AAX_CheckedResult();
    AAX_CheckedResult (AAX_Result result);

    AAX_CheckedResult& operator= (AAX_Result result);

    void ResetAcceptedResults();
    void AddAcceptedResult (AAX_Result result);
    void Check();

    AAX_Result LastError() const noexcept { return mLastError; }
    operator AAX_Result() const noexcept { return mCurResult; }

private:
    AAX_Result mCurResult = 0;
    AAX_Result mLastError = 0;
    std::set<AAX_Result> mAcceptedResults;
};
