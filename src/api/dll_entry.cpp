// The DLL's load and unload entry point: the library sets nothing up on load
// and tears nothing down on unload (initOstrel and finishOstrel do that), so
// it only reports success.
#if defined(_WIN32)
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif
