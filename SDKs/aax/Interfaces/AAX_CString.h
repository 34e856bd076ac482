/*
 * Wraps a std::string behind the library's string interface. Text can then cross that interface as
 * AAX_IString and still use std::string operations locally. Every constructor, whether from a char
 * pointer, a std::string or any AAX_IString, fills the same member.
 */
#pragma once
// The library's own text: an uninterpreted byte string. Lengths and positions count bytes.

#include "AAX_IString.h"

#include <string>

class AAX_CString : public AAX_IString
{
public:
    AAX_CString() = default;
    AAX_CString (const char* str);
    AAX_CString (const std::string& str);
    AAX_CString (const AAX_CString& other);
    AAX_CString (const AAX_IString& other);
    ~AAX_CString() override = default;

    // AAX_IString
    uint32_t Length() const override;
    uint32_t MaxLength() const override;
    const char* Get() const override;
    void Set (const char* iString) override;
    AAX_IString& operator= (const AAX_IString& other) override;
    AAX_IString& operator= (const char* str) override;

    // Declared separately from the interface's operator=, which takes AAX_IString, so that
    // assigning one AAX_CString to another goes through this class's own operator.
    AAX_CString& operator= (const AAX_CString& other);

    const char* CString() const;
    // The reference points at the member, so it lasts only as long as this object.
    const std::string& StdString() const { return mString; }
    void Clear();
    void Erase (uint32_t pos, uint32_t count);
    void Append (const char* str);
    void AppendNumber (double number, int32_t precision);
    bool ToDouble (double* outNumber) const;
    void SubString (uint32_t pos, uint32_t count, AAX_IString* outTarget) const;

    bool operator== (const AAX_CString& other) const;
    bool operator!= (const AAX_CString& other) const;
    bool operator!= (const char* other) const;
    char& operator[] (uint32_t index);
    const char& operator[] (uint32_t index) const;

private:
    std::string mString;
};
