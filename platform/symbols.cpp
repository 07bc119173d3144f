#include "platform/symbols.h"

#include <windows.h>

#include <dbghelp.h>

#include <mutex>

namespace platform {

namespace {

// dbghelp may be called from one thread at a time only, whatever process it reads for: the
// collector runs several programs at once, each from a thread of its own.
std::mutex g_DbgHelp;

BOOL CALLBACK VisitLine(PSRCCODEINFO info, PVOID context) {
    auto& visit = *static_cast<const std::function<void(const LineRecord&)>*>(context);
    visit(LineRecord{info->FileName, info->LineNumber, info->Address});
    return TRUE;
}

}  // namespace

ProcessSymbols::ProcessSymbols(void* process) : m_Process(process) {
    std::lock_guard<std::mutex> lock(g_DbgHelp);
    // Lines are what we want; loading at once keeps the time spent where it is measured.
    SymSetOptions((SymGetOptions() | SYMOPT_LOAD_LINES | SYMOPT_FAIL_CRITICAL_ERRORS) & ~SYMOPT_DEFERRED_LOADS);
    // Invade off: modules are loaded one by one as the debug loop reports them.
    m_Initialised = SymInitialize(m_Process, nullptr, FALSE) != 0;
}

ProcessSymbols::~ProcessSymbols() {
    std::lock_guard<std::mutex> lock(g_DbgHelp);
    if (m_Initialised) SymCleanup(m_Process);
}

bool ProcessSymbols::Load(void* imageFile, const std::string& image, std::uint64_t base) {
    std::lock_guard<std::mutex> lock(g_DbgHelp);
    if (!m_Initialised) return false;
    if (SymLoadModuleEx(m_Process, imageFile, image.empty() ? nullptr : image.c_str(), nullptr, base, 0, nullptr, 0) ==
        0)
        return false;
    IMAGEHLP_MODULE64 info{};
    info.SizeOfStruct = sizeof info;
    if (!SymGetModuleInfo64(m_Process, base, &info)) return true;
    return info.SymType != SymNone && info.SymType != SymExport && info.SymType != SymDeferred;
}

void ProcessSymbols::EnumerateLines(std::uint64_t base, const std::function<void(const LineRecord&)>& visit) {
    std::lock_guard<std::mutex> lock(g_DbgHelp);
    if (!m_Initialised) return;
    SymEnumLines(m_Process, base, nullptr, nullptr, VisitLine,
                 const_cast<std::function<void(const LineRecord&)>*>(&visit));
}

void ProcessSymbols::Unload(std::uint64_t base) {
    std::lock_guard<std::mutex> lock(g_DbgHelp);
    if (m_Initialised) SymUnloadModule64(m_Process, base);
}

}  // namespace platform
