// Dialogs from resource templates, modal or modeless. Each message reaches WindowProc, which a
// dialog overrides and which falls back to the dialog manager's own handling. An exception that
// escapes the handling of a message is reported here, and the program goes on.
#ifndef HITMAPPER_PLATFORM_DIALOG_H_
#define HITMAPPER_PLATFORM_DIALOG_H_

#include <windows.h>

#include <optional>
#include <string>

namespace platform {

class Dialog {
  public:
    explicit Dialog(int templateId);
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;
    virtual ~Dialog();

    // Shows the dialog and runs its own message loop until EndDialog, offering each message to the
    // PreTranslateMessage of the dialog it is for. Returns the result, or -1 when the dialog cannot
    // be created.
    INT_PTR RunModal(HWND owner = nullptr);

    // Creates the dialog as a modeless window; false when it cannot be created.
    bool Create(HWND parent);
    void Show();
    // Destroys the window; the object stays and can create it again.
    void DestroyWindow();
    // Ends a modal dialog with the result; a modeless one is hidden.
    void EndDialog(INT_PTR result);

    HWND Handle() const { return m_hWnd; }
    HWND Item(int id) const { return GetDlgItem(m_hWnd, id); }
    std::string ItemText(int id) const;
    void SetItemText(int id, const std::string& text);
    bool IsChecked(int id) const;
    void SetChecked(int id, bool checked);
    // Position of the selection in the list, -1 for none.
    int Selection(int id) const;
    void SetSelection(int id, int position);
    // The text of the list's item at position; nothing for -1 or an item the list does not give.
    std::optional<std::string> ListItemText(int id, int position) const;
    void EnableItem(int id, bool enable);

    // The dialog that a message is for: the one whose window is the message window's top-level one.
    static Dialog* FromWindow(HWND window);

    // True when the message has been handled and must not be dispatched. The default does the
    // dialog keyboard handling (Tab, arrows, Enter, Esc).
    virtual BOOL PreTranslateMessage(MSG* message);

  protected:
    // Every message of the dialog. The default calls the handlers below and otherwise the dialog
    // manager's handling; overrides pass what they do not take to it.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The dialog manager's handling of a message.
    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);

    virtual BOOL OnInitDialog() { return TRUE; }
    // False when the command is not taken, so the dialog manager handles it.
    virtual bool OnCommand(int controlId, int notifyCode);
    virtual void OnPaint() { DefaultProc(WM_PAINT, 0, 0); }
    virtual HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(DefaultProc(WM_QUERYDRAGICON, 0, 0)); }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }

  private:
    static INT_PTR CALLBACK StaticDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT GuardedWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    void Attach(HWND window);

    int m_TemplateId;
    HWND m_hWnd = nullptr;
    WNDPROC m_DialogManagerProc = nullptr;
    bool m_Modal = false;
    bool m_Ended = false;
    INT_PTR m_Result = -1;
};

}  // namespace platform

#endif  // HITMAPPER_PLATFORM_DIALOG_H_
