#include "platform/dialog.h"

#include <exception>
#include <stdexcept>

#include "platform/message_box.h"

namespace platform {
namespace {

const char kDialogProperty[] = "platform.Dialog";

}  // namespace

Dialog::Dialog(int templateId) : m_TemplateId(templateId) {}

Dialog::~Dialog() {
    if (m_hWnd != nullptr) {
        ::DestroyWindow(m_hWnd);
    }
}

Dialog* Dialog::FromWindow(HWND window) {
    HWND root = window != nullptr ? GetAncestor(window, GA_ROOT) : nullptr;
    return root != nullptr ? static_cast<Dialog*>(GetPropA(root, kDialogProperty)) : nullptr;
}

bool Dialog::Create(HWND parent) {
    m_Ended = false;
    HWND window = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(m_TemplateId), parent,
                                     StaticDialogProc, reinterpret_cast<LPARAM>(this));
    return window != nullptr;
}

INT_PTR Dialog::RunModal(HWND owner) {
    m_Modal = true;
    if (!Create(owner)) {
        m_Modal = false;
        return -1;
    }
    if (owner != nullptr) EnableWindow(owner, FALSE);
    ShowWindow(m_hWnd, SW_SHOW);
    m_Result = -1;
    // Our own loop, unlike the system's modal loop, lets a dialog see each message before the
    // dialog manager does.
    MSG message;
    while (!m_Ended) {
        BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got == -1) break;
        Dialog* target = FromWindow(message.hwnd);
        if (target == nullptr || !target->PreTranslateMessage(&message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    if (owner != nullptr) EnableWindow(owner, TRUE);
    DestroyWindow();
    m_Modal = false;
    return m_Result;
}

void Dialog::Show() {
    ShowWindow(m_hWnd, SW_SHOW);
}

void Dialog::DestroyWindow() {
    if (m_hWnd != nullptr) {
        ::DestroyWindow(m_hWnd);
    }
}

void Dialog::EndDialog(INT_PTR result) {
    if (m_Modal) {
        m_Result = result;
        m_Ended = true;
        PostMessageA(m_hWnd, WM_NULL, 0, 0);  // wakes the loop
    } else if (m_hWnd != nullptr) {
        ShowWindow(m_hWnd, SW_HIDE);
    }
}

std::string Dialog::ItemText(int id) const {
    HWND item = Item(id);
    int length = GetWindowTextLengthA(item);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    int copied = GetWindowTextA(item, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

void Dialog::SetItemText(int id, const std::string& text) {
    SetWindowTextA(Item(id), text.c_str());
}

bool Dialog::IsChecked(int id) const {
    return SendMessageA(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Dialog::SetChecked(int id, bool checked) {
    SendMessageA(Item(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

int Dialog::Selection(int id) const {
    LRESULT position = SendMessageA(Item(id), CB_GETCURSEL, 0, 0);
    return position == CB_ERR ? -1 : static_cast<int>(position);
}

std::optional<std::string> Dialog::ListItemText(int id, int position) const {
    if (position < 0) return std::nullopt;
    LRESULT length = SendMessageA(Item(id), CB_GETLBTEXTLEN, static_cast<WPARAM>(position), 0);
    if (length == CB_ERR) return std::nullopt;
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    LRESULT copied =
        SendMessageA(Item(id), CB_GETLBTEXT, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(text.data()));
    if (copied == CB_ERR) return std::nullopt;
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

void Dialog::SetSelection(int id, int position) {
    SendMessageA(Item(id), CB_SETCURSEL, static_cast<WPARAM>(position), 0);
}

void Dialog::EnableItem(int id, bool enable) {
    EnableWindow(Item(id), enable ? TRUE : FALSE);
}

BOOL Dialog::PreTranslateMessage(MSG* message) {
    return IsDialogMessageA(m_hWnd, message);
}

LRESULT Dialog::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcA(m_DialogManagerProc, m_hWnd, message, wParam, lParam);
}

bool Dialog::OnCommand(int controlId, int notifyCode) {
    if (notifyCode != BN_CLICKED) return false;
    if (controlId == IDOK) {
        OnOK();
        return true;
    }
    if (controlId == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

LRESULT Dialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog();
        case WM_COMMAND:
            if (OnCommand(LOWORD(wParam), HIWORD(wParam))) return 0;
            break;
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_QUERYDRAGICON:
            return reinterpret_cast<LRESULT>(OnQueryDragIcon());
        default:
            break;
    }
    return DefaultProc(message, wParam, lParam);
}

// The one place where exceptions stop: whatever a handler throws is reported to the user and the
// message counts as handled, so nothing unwinds through the system's code.
LRESULT Dialog::GuardedWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return WindowProc(message, wParam, lParam);
    } catch (const std::exception& error) {
        ShowError(m_hWnd, error);
    } catch (...) {
        ShowError(m_hWnd, std::runtime_error("?"));
    }
    return 0;
}

void Dialog::Attach(HWND window) {
    m_hWnd = window;
    SetPropA(window, kDialogProperty, this);
    m_DialogManagerProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StaticWindowProc)));
}

INT_PTR CALLBACK Dialog::StaticDialogProc(HWND window, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) {
        return FALSE;  // everything else reaches WindowProc through the subclassed procedure
    }
    Dialog* dialog = reinterpret_cast<Dialog*>(lParam);
    dialog->Attach(window);
    return dialog->GuardedWindowProc(WM_INITDIALOG, 0, 0);
}

LRESULT CALLBACK Dialog::StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Dialog* dialog = static_cast<Dialog*>(GetPropA(window, kDialogProperty));
    if (dialog == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        WNDPROC original = dialog->m_DialogManagerProc;
        RemovePropA(window, kDialogProperty);
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        dialog->m_hWnd = nullptr;
        return CallWindowProcA(original, window, message, wParam, lParam);
    }
    return dialog->GuardedWindowProc(message, wParam, lParam);
}

}  // namespace platform
