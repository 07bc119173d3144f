// The texts of the main dialog's white-space list, by which the comparer tells what a position means.
#ifndef HITMAPPER_COMPARER_UI_TEXTS_H_
#define HITMAPPER_COMPARER_UI_TEXTS_H_

constexpr char kWhitespaceCompareText[] = "比較する";         // compare white space
constexpr char kWhitespaceIgnoreChangeText[] = "変更を無視";  // ignore changes in white space
constexpr char kWhitespaceIgnoreAllText[] = "すべて無視";     // ignore all white space

#endif  // HITMAPPER_COMPARER_UI_TEXTS_H_
