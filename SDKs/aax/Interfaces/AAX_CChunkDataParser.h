#pragma once
// The typed name-and-value list of the controls-state chunk and its byte format: four bytes
// 01 01 01 01, then items "<tag><identifier>\0" padded to 4 bytes, each followed by its big-endian
// value ("f_" float, "l_" 32-bit integer, "d_" double, "s_" 16-bit integer, "r_" text).

#include "AAX.h"
#include "AAX_CString.h"

#include <vector>

class AAX_CChunkDataParser
{
public:
    enum EDataType : int32_t
    {
        kNone = 0,
        kFloat = 1,
        kLong = 2,
        kDouble = 3,
        kShort = 4,
        kString = 5
    };

    struct DataValue
    {
        int32_t mDataType = kNone;
        AAX_CString mDataName;
        int64_t mIntValue = 0;
        AAX_CString mStringValue;
    };

    /** Result of GetChunkData when the items do not fit the data size. */
    static constexpr int32_t kChunkDataOverflow = -333;

    void AddDouble (const char* name, double value);
    void AddInt32 (const char* name, int32_t value);
    void AddString (const char* name, const AAX_CString& value);

    bool FindDouble (const char* name, double* value);
    bool FindInt32 (const char* name, int32_t* value);
    bool FindString (const char* name, AAX_CString* value);
    int32_t FindName (const AAX_CString& name);

    int32_t GetChunkDataSize() const;
    int32_t GetChunkData (AAX_SPlugInChunk* chunk) const;

    /** Replaces the list by the items of a record. Reads nothing beyond the record's data size.
        Returns false for a malformed record (bad size or header, an item running past the data);
        the list is then empty. */
    bool LoadChunk (const AAX_SPlugInChunk* chunk);

    void Clear();

    int32_t GetChunkVersion() const noexcept { return mChunkVersion; }
    int32_t GetLastFoundIndex() const noexcept { return mLastFoundIndex; }
    const std::vector<DataValue>& Items() const noexcept { return mDataValues; }

private:
    int32_t mLastFoundIndex = -1;
    int32_t mChunkVersion = -1;
    std::vector<DataValue> mDataValues;
};
