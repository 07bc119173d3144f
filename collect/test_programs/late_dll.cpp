// A DLL the program loads and unloads while it runs.
extern "C" __declspec(dllexport) int LateDllWork(int value) {
    int result = value * 5;  // @late-dll
    return result;
}
