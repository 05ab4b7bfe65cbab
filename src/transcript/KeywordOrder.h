#pragma once
// The order of the keyword list: words that do not begin with a digit first,
// in character-code order; then words that begin with a digit and read whole
// as a plain number (10, 3.5, 007), smaller numbers first, equal numbers in
// character-code order; then the other words that begin with a digit
// (2nd, 10:30), in character-code order.
//
// Grouping the digit words this way makes the order total (a strict weak
// order that sorting may rely on), where comparing plain numbers by value and
// everything else by code would not be: 10 < 2nd < 9 < 10.
#include <QString>

class KeywordOrder {
public:
    // True when `a` stands before `b`.
    static bool less(const QString &a, const QString &b);
    // -1, 0 or 1 as `a` stands before, with or after `b`.
    static int compare(const QString &a, const QString &b);

    // Digits, optionally a period and more digits; nothing else.
    static bool isPlainNumber(const QString &word);
    bool operator()(const QString &a, const QString &b) const { return less(a, b); }
};
