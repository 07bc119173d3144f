// A DLL the program links, loaded with it at start.
extern "C" __declspec(dllexport) int StartDllWork(int value) {
    int result = value * 3;  // @start-dll
    return result;
}
