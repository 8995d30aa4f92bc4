// The result memo as assistive technology sees it: a read-only multi-line
// text whose lines, caret and selection are those of the view. The interface
// keeps no state of its own; it asks the view (result_memo_view.h) through
// the view's offset calls, and the view itself tells Qt when its text, caret
// or selection change.
#pragma once

namespace radexo::ui {

// Gives every ResultMemoView its accessible interface from now on; installed
// once however often it is called. The view calls it when it is made.
void InstallResultMemoAccessible();

}  // namespace radexo::ui
