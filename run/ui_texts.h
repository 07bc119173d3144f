// Japanese texts of run control.
#ifndef HITMAPPER_RUN_UI_TEXTS_H_
#define HITMAPPER_RUN_UI_TEXTS_H_

// "Progress now: started of total", with the full-width colon and slash.
constexpr char kStatusFormat[] = "現在の進捗：%d／%d";
// After an abort: "waiting for the comparison to finish: pair of total".
constexpr char kStatusWaitingFormat[] = "比較の完了待ち：%d／%d";
// The abort button once the wait has lasted a while: "stop now".
constexpr char kStopNowText[] = "今すぐ停止";

// Refusals of the generate command.
constexpr char kBeforeFolderInvalid[] = "修正前フォルダが無効です";  // the before folder is not valid
constexpr char kAfterFolderInvalid[] = "修正後フォルダが無効です";   // the after folder is not valid
constexpr char kInputFileInvalid[] = "入力XMLファイルが無効です";    // the input XML file is not valid
constexpr char kOutputFileMissing[] = "出力ファイルが未設定です";    // no output file given
constexpr char kSlnFolderInvalid[] = "slnフォルダが無効です";        // the solution folder is not valid
constexpr char kSlnFolderMismatch[] =
    "slnフォルダまたは修正後フォルダの指定が誤っています";                         // sln or after folder wrong
constexpr char kNoneFileChanged[] = "が変更されています。正常に動作出来ません。";  // (NoneFile.dat) has been changed
constexpr char kComparerMissing[] = "比較プログラムが見つかりません：";            // the comparer is missing:
constexpr char kFolderNotListed[] = "フォルダを読み取れません：";                  // the folder cannot be read:
// A thread of the run could not be started: no breakpoints can be generated.
constexpr char kThreadNotStarted[] = "比較用のスレッドを開始できませんでした。ブレークポイントを生成できません。";

// Runs that cannot go on. %s: before file, after file, and the reason or exit code.
constexpr char kComparerNotStarted[] = "比較プログラムを起動できませんでした。\n修正前：%s\n修正後：%s\n%s";
constexpr char kComparerFailed[] =
    "比較プログラムが結果を返さずに終了しました（終了コード %lu）。\n修正前：%s\n修正後：%s";
// A file of a pair could not be read: "the files could not be read". %s: before, after, reason.
constexpr char kPairNotRead[] = "ファイルを読み取れませんでした。\n修正前：%s\n修正後：%s\n%s";
// The run was stopped while this pair was compared: "the comparison was stopped".
constexpr char kPairStopped[] = "比較を中断しました。\n修正前：%s\n修正後：%s%s";
// The user stopped the comparer after an abort: "Aborted. This pair had not finished its
// comparison and is not in the output." %s: before file, after file.
constexpr char kPairLeftOut[] =
    "中断しました。次のペアは比較を終えていないため、出力に含まれていません。\n修正前：%s\n修正後：%s";

// Something failed inside the run (an allocation, an output): "processing was ended by an
// error", then the error's text, or "memory is short" for an allocation that failed.
constexpr char kRunEndedByError[] = "エラーのため処理を終了しました。\n";
constexpr char kOutOfMemory[] = "メモリが不足しています。";

// The hit report. "Not a breakpoint file: " and its path.
constexpr char kNotBreakpointFile[] = "ブレークポイントファイルではありません：";
// The report was stopped before it was made.
constexpr char kReportStopped[] = "レポートの作成を中止しました";

#endif  // HITMAPPER_RUN_UI_TEXTS_H_
