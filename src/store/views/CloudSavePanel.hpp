#pragma once
// The cloud-save dialog: consent, conflict, a confirmation or the archive
// list, chosen by the cloud client's `confirmation`. The shell's modal
// layer asks it for its controls and its paint while the dialog is open.
#include <cstdint>
#include <string>

#include "base/Value.hpp"
#include "platform/Geometry.hpp"
#include "store/CloudSave.hpp"

namespace tovel {

class MainScene;

namespace CloudSavePanel {

inline constexpr Rect PANEL{93, 378, 564, 552};
inline constexpr Rect PREVIOUS{145, 635, 140, 48};
inline constexpr Rect NEXT{465, 635, 140, 48};
inline constexpr Rect LEFT{145, 705, 206, 55};
inline constexpr Rect RIGHT{399, 705, 206, 55};
inline constexpr Rect AUTO{145, 781, 460, 55};
inline constexpr Rect DECISION_LEFT{145, 781, 206, 55};
inline constexpr Rect DECISION_RIGHT{399, 781, 206, 55};
inline constexpr Rect CLOSE{145, 853, 460, 55};
inline constexpr Rect CONFLICT_LEFT{145, 853, 206, 55};
inline constexpr Rect CONFLICT_RIGHT{399, 853, 206, 55};

void bind_controls(MainScene& s, CloudSave& cloud);
void draw(MainScene& s, CloudSave& cloud);

// "暂无时间" for a time <= 0, else "YYYY-MM-DD hh:mm:ss" in local time.
std::string stamp(int64_t unix_seconds, int offset_minutes);
// "本设备" or "其他设备", two blanks, the stamp of `modified`.
std::string source_stamp(const Value& archive, int offset_minutes);

}  // namespace CloudSavePanel

// The main scene as the cloud rules see it.
class SceneCloudHost final : public CloudHost {
 public:
  explicit SceneCloudHost(MainScene& scene) : s_(scene) {}
  RuntimeState* cloud_model() override;
  bool safe_checkpoint() override;
  bool cloud_frame_allowed() override;
  bool on_camp_screen() override;
  bool dialog_open() override;
  bool cloud_dialog_open() override;
  bool arena_open() override;
  void open_cloud_dialog() override;
  void show_cloud_notice(const std::string& message) override;
  void close_cloud_dialog() override;
  void cloud_toast(const std::string& text) override;
  void cloud_quit() override;
  void cloud_redraw() override;

 private:
  MainScene& s_;
};

}  // namespace tovel
