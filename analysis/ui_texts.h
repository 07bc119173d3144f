// Japanese texts that the file update writes into breakpoints. UTF-8 (u8) on every build, because
// breakpoint files hold UTF-8.
#ifndef HITMAPPER_ANALYSIS_UI_TEXTS_H_
#define HITMAPPER_ANALYSIS_UI_TEXTS_H_

// The label of an input breakpoint whose line was deleted: "deleted line".
constexpr char kGoneLineLabel[] = u8"削除された行";

#endif  // HITMAPPER_ANALYSIS_UI_TEXTS_H_
