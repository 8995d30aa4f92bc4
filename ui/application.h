// Start-up of the Qt application shared by the program, its tests, the
// screenshot tool and the start-up benchmark: the application's title, Qt's
// own Chinese texts (standard buttons read "确定"/"取消"), the design's fonts
// and the program icon.
#pragma once

class QApplication;

namespace radexo::ui {

void SetUpApplication(QApplication& app);

}  // namespace radexo::ui
