#include "platform/application.h"

#include <windows.h>

namespace platform {
namespace {

Application* g_Current = nullptr;

}  // namespace

Application::Application() {
    g_Current = this;
}

Application::~Application() {
    if (g_Current == this) g_Current = nullptr;
}

Application* Application::Current() {
    return g_Current;
}

}  // namespace platform

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (platform::Application* application = platform::Application::Current()) {
        application->InitInstance();
    }
    return 0;
}
