/*
 * Implements the AAX string interface over a std::string. It covers construction, copy and
 * assignment from other AAX strings, editing, and conversion to and from numbers. Number
 * conversions use the classic C locale, so the decimal separator is '.' whatever the process
 * locale is.
 */
#include "AAX_CString.h"

#include <cstring>
#include <iomanip>
#include <locale>
#include <sstream>

// A null pointer gives an empty string here.
AAX_CString::AAX_CString (const char* str) : mString (str != nullptr ? str : "") {}
AAX_CString::AAX_CString (const std::string& str) : mString (str) {}
AAX_CString::AAX_CString (const AAX_CString& other) : AAX_IString(), mString (other.mString) {}
AAX_CString::AAX_CString (const AAX_IString& other) : mString (other.Get() != nullptr ? other.Get() : "") {}

uint32_t AAX_CString::Length() const { return static_cast<uint32_t> (mString.length()); }
uint32_t AAX_CString::MaxLength() const { return 4294967294u; }
const char* AAX_CString::Get() const { return mString.c_str(); }
const char* AAX_CString::CString() const { return mString.c_str(); }
void AAX_CString::Set (const char* iString) { mString = iString; }

AAX_IString& AAX_CString::operator= (const AAX_IString& other)
{
    if (&other != this)
        mString = other.Get();
    return *this;
}

AAX_IString& AAX_CString::operator= (const char* str)
{
    mString = str;
    return *this;
}

AAX_CString& AAX_CString::operator= (const AAX_CString& other)
{
    mString = other.mString;
    return *this;
}

void AAX_CString::Clear() { mString.clear(); }
// std::string clips count at the end of the string but throws std::out_of_range when pos is past
// the end; SubString below behaves the same way.
void AAX_CString::Erase (uint32_t pos, uint32_t count) { mString.erase (pos, count); }
void AAX_CString::Append (const char* str) { mString += str; }

void AAX_CString::AppendNumber (double number, int32_t precision)
{
    std::ostringstream out;
    out.imbue (std::locale::classic());
    // Fixed notation with the digit count clamped at zero: AppendNumber(3.14159, 2) appends
    // "3.14", and a precision of -1 appends "3".
    out << std::fixed << std::setprecision (precision < 0 ? 0 : precision) << number;
    mString += out.str();
}

bool AAX_CString::ToDouble (double* outNumber) const
{
    std::istringstream in (mString);
    in.imbue (std::locale::classic());
    double number = 0.0;
    in >> number;
    // Only the leading number is read: "12.5 Hz" gives 12.5 and true, while "abc" or an empty
    // string sets fail and gives 0.0 and false.
    if (in.fail())
    {
        *outNumber = 0.0;
        return false;
    }
    *outNumber = number;
    return true;
}

void AAX_CString::SubString (uint32_t pos, uint32_t count, AAX_IString* outTarget) const
{
    outTarget->Set (mString.substr (pos, count).c_str());
}

// Comparison uses strcmp, so it stops at the first NUL character even if mString holds more.
bool AAX_CString::operator== (const AAX_CString& other) const { return std::strcmp (Get(), other.Get()) == 0; }
bool AAX_CString::operator!= (const AAX_CString& other) const { return ! (*this == other); }
bool AAX_CString::operator!= (const char* other) const { return std::strcmp (Get(), other) != 0; }
char& AAX_CString::operator[] (uint32_t index) { return mString[index]; }
const char& AAX_CString::operator[] (uint32_t index) const { return mString[index]; }
