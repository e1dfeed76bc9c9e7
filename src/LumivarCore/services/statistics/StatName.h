#pragma once

#include "LumivarCore/services/L10n.h"

/// The titles of the statistics rows, which the computer's popover and the display's heads-up display share.
namespace lumivar::StatName {

// clang-format off
inline std::string connection() { return L10n::t("Connection", "연결"); }
inline std::string picture() { return L10n::t("Picture", "화면"); }
inline std::string resources() { return L10n::t("Resources · CPU · RAM · GPU", "자원 사용 · CPU · 메모리 · GPU"); }
inline std::string link() { return L10n::t("Link", "링크"); }
inline std::string throughput() { return L10n::t("Throughput", "전송량"); }
inline std::string capacity() { return L10n::t("Measured link speed", "링크 실측 속도"); }
inline std::string latency() { return L10n::t("Latency", "지연"); }
inline std::string jitter() { return L10n::t("Jitter", "지연 변동"); }
inline std::string retransmits() { return L10n::t("Retransmits", "재전송"); }
inline std::string quality() { return L10n::t("Link quality", "링크 품질"); }
inline std::string frames() { return L10n::t("Frames: captured · sent · shown", "프레임: 캡처 · 전송 · 표시"); }
inline std::string dropped() { return L10n::t("Skipped / min", "건너뛴 프레임/분"); }
inline std::string resolution() { return L10n::t("Transfer resolution", "전송 해상도"); }
inline std::string motion() { return L10n::t("Motion sent as", "움직임 전송"); }
inline std::string videoTarget() { return L10n::t("Video target bitrate", "영상 목표 비트레이트"); }
inline std::string blocks() { return L10n::t("Changed blocks", "바뀐 블록"); }
inline std::string compression() { return L10n::t("Tile LZ4 ratio", "타일 LZ4 압축률"); }
inline std::string deband() { return L10n::t("Smoothing", "계단 완화"); }
inline std::string encode() { return L10n::t("Frame processing", "프레임 처리 시간"); }
// clang-format on

inline std::string upload(const std::string& gpuName) {
    return gpuName + L10n::t(": upload · decompress", ": 업로드 · 압축 해제");
}

} // namespace lumivar::StatName
