// The application object: exactly one exists, as a global; the program's entry point runs its
// InitInstance and ends when it returns.
#ifndef HITMAPPER_PLATFORM_APPLICATION_H_
#define HITMAPPER_PLATFORM_APPLICATION_H_

namespace platform {

class Application {
  public:
    Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    virtual ~Application();

    // Runs the application; its result is not used (the program's exit code is 0).
    virtual bool InitInstance() = 0;

    static Application* Current();
};

}  // namespace platform

#endif  // HITMAPPER_PLATFORM_APPLICATION_H_
