#pragma once
// What the keyword search panel needs of the transcript it searches: the
// rows (with the live row, if any, as the last), their search-result flags
// (the list redraws a flagged row as a search result), and bringing a row
// into view (turning auto scroll off first, with its notice, where the
// control has auto scroll).
#include "transcript/MobileLineObject.h"

class KeywordSearchHost {
public:
    virtual ~KeywordSearchHost() = default;
    virtual int searchRowCount() const = 0;
    virtual const MobileLineObject &searchRow(int row) const = 0;
    virtual void setSearchResult(int row, bool on) = 0;
    virtual void clearSearchResults() = 0;
    virtual void showRow(int row) = 0;
};
