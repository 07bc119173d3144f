// Japanese texts of the application shell.
#ifndef HITMAPPER_APP_UI_TEXTS_H_
#define HITMAPPER_APP_UI_TEXTS_H_

constexpr char kAppName[] = "Hitmapper";

// Items of the white-space list: compare, ignore changes, ignore all.
constexpr const char* kWhitespaceItems[] = {"比較する", "変更を無視", "すべて無視"};
// Items of the algorithm list, in the order they are added.
constexpr const char* kAlgorithmItems[] = {"default", "minimal", "patience", "histogram"};

// The result line after a written run: "wrote N new and M moved breakpoints: file".
constexpr char kResultFormat[] = "新規 %d 件・移動 %d 件のブレークポイントを書き込みました：%s";
// The same for a run with an input file: "..., of the input: moved a, kept as they were b, on deleted
// lines c, dropped d: file".
constexpr char kResultWithInputsFormat[] =
    "新規 %d 件・移動 %d 件のブレークポイントを書き込みました（入力：移動 %d・そのまま %d・削除行 %d・破棄 %d）：%s";

// The report button. Before any run and without an output file: "no breakpoint file yet; generate
// breakpoints first".
constexpr char kReportNeedsRun[] = "ブレークポイントファイルがありません。先にブレークポイントを生成してください";
// "No saved Debug output is set".
constexpr char kReportNeedsLogs[] = "保存したデバッグ出力のファイルが未設定です";
// "No report file is set".
constexpr char kReportNeedsFile[] = "レポートファイルが未設定です";
// "The thread for the report could not be started".
constexpr char kThreadNotStartedForReport[] = "レポート用のスレッドを開始できませんでした";
// "Wrote the report of lines reached hit／measured (percent%): file".
constexpr char kReportResultFormat[] = "到達 %llu／%llu 行（%s%%）のレポートを書き込みました：%s";
// "The report could not be opened: " and its file.
constexpr char kReportNotOpened[] = "レポートを開けませんでした：";
// The report row's test program: the 参照 picker's filter ("programs", "all files"), the button's
// text while the program runs ("stop"), the result line meanwhile ("running the test program; stop
// ends it and writes what it reached") and "the test program could not be started: " with its path.
constexpr char kProgramFilter[] = "プログラム (*.exe)\0*.exe\0すべてのファイル (*.*)\0*.*\0";
constexpr char kReportStop[] = "中断";
constexpr char kReportProgramRunning[] = "テストプログラムを実行しています（中断で終了し、到達した行を書き込みます）";
constexpr char kReportProgramNotStarted[] = "テストプログラムを開始できませんでした：";

// Debug trace when the dialog cannot be created: "Warning: creating the dialog failed; the
// application ends unexpectedly", and the note on dialog controls of the framework.
constexpr char kDialogFailedTrace[] =
    "警告: ダイアログの作成に失敗しました。アプリケーションは予期せずに終了します。\n";
constexpr char kDialogControlsTrace[] =
    "警告: ダイアログで MFC コントロールを使用している場合、#define _AFX_NO_MFC_CONTROLS_IN_DIALOGS "
    "を指定できません。\n";

#endif  // HITMAPPER_APP_UI_TEXTS_H_
