// The application: one dialog, run modally; the program ends when it closes.
#ifndef HITMAPPER_APP_HITMAPPER_H_
#define HITMAPPER_APP_HITMAPPER_H_

#include "platform/application.h"

class CHitmapperApp : public platform::Application {
  public:
    CHitmapperApp() = default;
    // Always false: the application ends when the dialog has ended.
    bool InitInstance() override;
};

extern CHitmapperApp theApp;

#endif  // HITMAPPER_APP_HITMAPPER_H_
