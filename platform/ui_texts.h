// Texts of the platform layer's error report.
#ifndef HITMAPPER_PLATFORM_UI_TEXTS_H_
#define HITMAPPER_PLATFORM_UI_TEXTS_H_

namespace platform {

constexpr char kFileErrorIntro[] = "ファイルを処理できませんでした。";  // the file could not be handled:
constexpr char kErrorIntro[] = "エラーが発生しました。";                // an error occurred:

}  // namespace platform

#endif  // HITMAPPER_PLATFORM_UI_TEXTS_H_
