// Japanese texts of the hit report. The refusals are narrow texts in the build's code page, like
// every other ui_texts.h; the page's texts are UTF-8 (u8) on every build, because the page is.
#ifndef HITMAPPER_REPORT_UI_TEXTS_H_
#define HITMAPPER_REPORT_UI_TEXTS_H_

namespace report {

// Refusals of the breakpoint file.
// "This is not a file written with --trace": no tracepoint of a trace run in it.
constexpr char kNotTraceFile[] = "--trace で書き込まれたファイルではありません";
// "The tracepoints of the run that wrote this file were not found (only those of earlier runs)".
constexpr char kNoOwnRun[] =
    "このファイルを書き込んだ実行のトレースポイントが見つかりません（以前の実行のトレースポイントだけです）";
// "This file holds no tracepoints of the named run: " and the run.
constexpr char kRunNotInFile[] = "指定された実行のトレースポイントがこのファイルにありません：";

// The page.
constexpr char kPageTitle[] = u8"変更行の到達レポート";  // report of the changed lines reached
constexpr char kRunCaption[] = u8"実行";                 // run
constexpr char kLinesMeasured[] = u8"測定した変更行";    // changed lines measured
constexpr char kLinesHit[] = u8"到達";                   // reached
constexpr char kLinesNotHit[] = u8"未到達";              // not reached
constexpr char kPercentHit[] = u8"到達率";               // share reached
constexpr char kFileColumn[] = u8"ファイル";             // file
constexpr char kFilesCaption[] =
    u8"ファイル別（到達率の低い順、見出しで並べ替え）";          // by file (worst first; headers sort)
constexpr char kLegendHit[] = u8"到達した行（数字は通過回数）";  // line reached (the number: times hit)
constexpr char kLegendNotHit[] = u8"到達しなかった変更行";       // changed line not reached
constexpr char kLegendNoTracepoint[] =
    u8"トレースポイントのない行（前後の文脈）";  // line without a tracepoint (context)
// One breakpoint per changed block: "the tracepoint on a changed block's first line stands for
// all of the block's lines; they take its colour".
constexpr char kLegendBlocks[] =
    u8"変更ブロックごとに1つ：ブロック先頭のトレースポイントがブロックのすべての行を表し、各行はその色になります";
constexpr char kSourceMissing[] =
    u8"ソースファイルを読めません。行番号だけを示します";                  // source not readable: line numbers only
constexpr char kNoSourceLine[] = u8"（ソースにこの行がありません）";       // (the source has no such line)
constexpr char kForeignRuns[] = u8"別の実行のログ行（数えていません）：";  // lines of other runs (not counted):
constexpr char kMessagesUnit[] = u8"行";                                   // (count of) lines
constexpr char kCutLog[] = u8"最後の行が途中で切れています：";             // the last line is cut off:
constexpr char kCutMessage[] = u8"数えなかったメッセージ：";               // message not counted:
constexpr char kUnknownNumbers[] =
    u8"ブレークポイントファイルにない番号のメッセージ：";  // messages naming no tracepoint:
constexpr char kOtherCandidates[] =
    u8"このファイルを書き込んだ可能性のある別の実行：";  // other runs that may have written this file:
constexpr char kLogsCaption[] = u8"ログ";                // logs
// The breakpoint file names no run that wrote it: the run measured is the one whose tracepoints
// all sit at their numbers.
constexpr char kRunGuessed[] =
    u8"このファイルには書き込んだ実行の記録がありません。トレースポイントがすべて番号の位置にある実行を測定しました";
constexpr char kOtherRuns[] =
    u8"ファイルにある別の実行のトレースポイント（測定していません）：";  // other runs' tracepoints (not measured):
constexpr char kTracepointsUnit[] = u8"個";                              // (count of) tracepoints
// Files left out: no language known as code, so no debugger stops there.
constexpr char kLeftOutFiles[] =
    u8"コードとして言語が分からないため測定から外したファイル（--files で指定すると測定します）：";
constexpr char kLinesUnit[] = u8"行";  // (count of) lines
// Files left out by the patterns of files to measure and to leave out.
constexpr char kLeftOutByPattern[] = u8"--files・--exclude で測定から外したファイル：";
// Sources not read: they lie outside the solution folder.
constexpr char kNotReadFiles[] = u8"ソリューションフォルダーの外にあるため読まなかったソース：";

// The program run under the collector.
constexpr char kProgramCaption[] = u8"プログラム";       // program
constexpr char kProgramOutputCaption[] = u8"出力";       // the file its output went to
constexpr char kProgramExited[] = u8"終了コード";        // exit code
constexpr char kProgramCrashed[] = u8"例外で終了";       // ended by an exception
constexpr char kProgramTimedOut[] = u8"時間切れで終了";  // ran past the time-out and was ended
constexpr char kProgramStopped[] = u8"中断で終了";       // stopped by the user and ended
constexpr char kProgramSeconds[] = u8"実行時間";         // the program's time
constexpr char kCollectorSeconds[] = u8"収集全体";       // the collector's whole time
constexpr char kSecondsUnit[] = u8"秒";                  // seconds
// Changed lines that no code stands for, left out of the share.
constexpr char kNoCodeCaption[] = u8"コードのない変更行（測定から外しました）";
constexpr char kNoCodeAtLine[] = u8"この行にコードがありません";                   // no code at the line
constexpr char kFileNotLoaded[] = u8"読み込まれたどのモジュールにもないファイル";  // no loaded module lists the file
constexpr char kNoDebugInformation[] = u8"デバッグ情報のないモジュール：";         // modules without debug information:
// Optimised modules: their lines may map to no code or be merged.
constexpr char kOptimisedModules[] =
    u8"最適化されたモジュール（行がコードにならないか、まとめられていることがあります）：";
// Measured files that could be either of several files of a module: not measured.
constexpr char kAmbiguousFiles[] = u8"モジュールのどのファイルか決まらない測定ファイル（測定しません）：";
constexpr char kEndedWithProgram[] = u8"プログラムの終了時に終了させたプロセス：";  // processes ended with the program:
constexpr char kNotSixtyFourBit[] = u8"32ビットのため測定しないモジュール：";  // modules not measured, being 32-bit:
// Measured files that no module's line table lists.
constexpr char kUnmatchedFiles[] = u8"どのモジュールの行テーブルにもない測定ファイル：";

// The tests of a program run under the collector (its processes, or GoogleTest tests).
constexpr char kTestsCaption[] = u8"テスト";               // tests
constexpr char kTestColumn[] = u8"テスト";                 // test
constexpr char kResultColumn[] = u8"結果";                 // result
constexpr char kTestSeconds[] = u8"時間（秒）";            // time (seconds)
constexpr char kLinesReached[] = u8"到達した変更行";       // changed lines reached
constexpr char kTestPassed[] = u8"成功";                   // passed
constexpr char kTestFailed[] = u8"失敗";                   // failed
constexpr char kTestCrashed[] = u8"異常終了";              // crashed
constexpr char kTestTimedOut[] = u8"時間切れ";             // timed out
constexpr char kTestStopped[] = u8"中断";                  // stopped
constexpr char kTestEnded[] = u8"プログラムとともに終了";  // ended with the program
constexpr char kLineTests[] = u8"到達したテスト";          // tests that reached the line
constexpr char kMoreTests[] = u8"ほか";                    // and more (followed by a count)
constexpr char kMoreTestsUnit[] = u8"件";                  // (counter of tests)

}  // namespace report

#endif  // HITMAPPER_REPORT_UI_TEXTS_H_
