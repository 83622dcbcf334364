/*
 * Reads and drives a list view that lives in another process. A message whose lParam points to an
 * LVITEMA or a RECT gets an address inside that process. RemotePage allocates a page there, the
 * structure is written into it, and the message is sent. The answer is read back before the page
 * is freed. Each page holds the structure at offset 0 and the text buffer at kTextOffset.
 */
#include "driver/remote_list_view.h"

#include <commctrl.h>

#include <cstring>

namespace {

// A page of memory in the list view's process, freed at the end of the scope.
class RemotePage {
 public:
  // ok() is false when the process cannot be opened with memory rights or the page cannot be
  // committed. The destructor releases whatever was obtained.
  explicit RemotePage(HWND window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (process_) base_ = static_cast<char*>(VirtualAllocEx(process_, nullptr, kSize, MEM_COMMIT, PAGE_READWRITE));
  }
  RemotePage(const RemotePage&) = delete;
  RemotePage& operator=(const RemotePage&) = delete;
  ~RemotePage() {
    if (base_) VirtualFreeEx(process_, base_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }

  static constexpr size_t kSize = 4096;
  bool ok() const { return base_ != nullptr; }
  char* at(size_t offset) const { return base_ + offset; }
  bool write(size_t offset, const void* data, size_t size) const {
    return WriteProcessMemory(process_, base_ + offset, data, size, nullptr) != 0;
  }
  bool read(size_t offset, void* data, size_t size) const {
    return ReadProcessMemory(process_, base_ + offset, data, size, nullptr) != 0;
  }

 private:
  HANDLE process_ = nullptr;
  char* base_ = nullptr;
};

// The text starts 1024 bytes in, clear of the LVITEMA at offset 0, and its 256 chars end well
// inside the 4096-byte page.
constexpr size_t kTextOffset = 1024;
constexpr int kTextCapacity = 256;

bool rowRect(HWND view, int row, RECT& rect) {
  RemotePage page(view);
  rect = RECT{};
  // LVM_GETITEMRECT takes rect.left as input, naming the part of the item wanted, so it must be in
  // the page before the message is sent.
  rect.left = LVIR_BOUNDS;
  if (!page.ok() || !page.write(0, &rect, sizeof rect)) return false;
  if (!SendMessageA(view, LVM_GETITEMRECT, WPARAM(row), LPARAM(page.at(0)))) return false;
  return page.read(0, &rect, sizeof rect);
}

}  // namespace

int listViewRowCount(HWND view) { return int(SendMessageA(view, LVM_GETITEMCOUNT, 0, 0)); }

std::string listViewText(HWND view, int row, int column) {
  RemotePage page(view);
  if (!page.ok()) return std::string();
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = page.at(kTextOffset);
  item.cchTextMax = kTextCapacity;
  // The zero written first leaves an empty string when the list view writes nothing back.
  const char empty = 0;
  if (!page.write(0, &item, sizeof item) || !page.write(kTextOffset, &empty, 1)) return std::string();
  SendMessageA(view, LVM_GETITEMTEXTA, WPARAM(row), LPARAM(page.at(0)));
  char text[kTextCapacity + 1] = {};
  if (!page.read(kTextOffset, text, kTextCapacity)) return std::string();
  // The local buffer has one spare zero byte and strnlen stops at 256, so a full buffer without a
  // terminator still ends.
  return std::string(text, strnlen(text, kTextCapacity));
}

bool selectListViewRow(HWND view, int row) {
  RemotePage page(view);
  if (!page.ok()) return false;
  LVITEMA item{};
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  if (!page.write(0, &item, sizeof item)) return false;
  return SendMessageA(view, LVM_SETITEMSTATE, WPARAM(row), LPARAM(page.at(0))) != 0;
}

bool doubleClickListViewRow(HWND view, int row) {
  RECT rect;
  if (!rowRect(view, row, rect)) return false;
  // The row's centre in client coordinates: bounds 0,20 to 200,38 give (100, 29). The four posts
  // come in the order the mouse produces them: down, up, double click, up. Posting returns before
  // the list view handles them.
  const LPARAM point = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  return PostMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, point) && PostMessageA(view, WM_LBUTTONUP, 0, point) &&
         PostMessageA(view, WM_LBUTTONDBLCLK, MK_LBUTTON, point) && PostMessageA(view, WM_LBUTTONUP, 0, point);
}
