#include "Platform/sway/WlrProtocols.h"

namespace lumivar::platform::wlr {
namespace {

// The types of each message's arguments, in order: the interface of an object or a new object, null for a number.
const wl_interface* captureOutputTypes[] = {&screencopyFrame, nullptr, &wl_output_interface};
const wl_interface* captureRegionTypes[] = {&screencopyFrame, nullptr, &wl_output_interface, nullptr, nullptr,
                                            nullptr,          nullptr};
const wl_interface* bufferTypes[] = {&wl_buffer_interface};
const wl_interface* numbers[] = {nullptr, nullptr, nullptr, nullptr};

// A signature names each argument's kind (i int, u uint, o object, n new object), after the version it came in.
const wl_message managerRequests[] = {
    {"capture_output", "nio", captureOutputTypes},
    {"capture_output_region", "nioiiii", captureRegionTypes},
    {"destroy", "", nullptr},
};

const wl_message frameRequests[] = {
    {"copy", "o", bufferTypes},
    {"destroy", "", nullptr},
    {"copy_with_damage", "2o", bufferTypes},
};

const wl_message frameEvents[] = {
    {"buffer", "uuuu", numbers},   {"flags", "u", numbers},      {"ready", "uuu", numbers},
    {"failed", "", nullptr},       {"damage", "2uuuu", numbers}, {"linux_dmabuf", "3uuu", numbers},
    {"buffer_done", "3", nullptr},
};

enum ManagerRequest : std::uint32_t { captureOutputRequest = 0, managerDestroyRequest = 2 };
enum FrameRequest : std::uint32_t { copyRequest = 0, frameDestroyRequest = 1, copyWithDamageRequest = 2 };

wl_proxy* proxy(auto* object) {
    return reinterpret_cast<wl_proxy*>(object);
}

} // namespace

const wl_interface screencopyManager = {"zwlr_screencopy_manager_v1", 3, 3, managerRequests, 0, nullptr};
const wl_interface screencopyFrame = {"zwlr_screencopy_frame_v1", 3, 3, frameRequests, 7, frameEvents};

zwlr_screencopy_frame_v1* captureOutput(zwlr_screencopy_manager_v1* manager, bool withCursor, wl_output* output) {
    return reinterpret_cast<zwlr_screencopy_frame_v1*>(
        wl_proxy_marshal_flags(proxy(manager), captureOutputRequest, &screencopyFrame,
                               wl_proxy_get_version(proxy(manager)), 0, nullptr, withCursor ? 1 : 0, output));
}

void destroy(zwlr_screencopy_manager_v1* manager) {
    wl_proxy_marshal_flags(proxy(manager), managerDestroyRequest, nullptr, wl_proxy_get_version(proxy(manager)),
                           WL_MARSHAL_FLAG_DESTROY);
}

void listen(zwlr_screencopy_frame_v1* frame, const ScreencopyFrameListener* listener, void* data) {
    wl_proxy_add_listener(proxy(frame),
                          reinterpret_cast<void (**)(void)>(const_cast<ScreencopyFrameListener*>(listener)), data);
}

void copy(zwlr_screencopy_frame_v1* frame, wl_buffer* buffer) {
    wl_proxy_marshal_flags(proxy(frame), copyRequest, nullptr, wl_proxy_get_version(proxy(frame)), 0, buffer);
}

void copyWithDamage(zwlr_screencopy_frame_v1* frame, wl_buffer* buffer) {
    wl_proxy_marshal_flags(proxy(frame), copyWithDamageRequest, nullptr, wl_proxy_get_version(proxy(frame)), 0, buffer);
}

void destroy(zwlr_screencopy_frame_v1* frame) {
    wl_proxy_marshal_flags(proxy(frame), frameDestroyRequest, nullptr, wl_proxy_get_version(proxy(frame)),
                           WL_MARSHAL_FLAG_DESTROY);
}

} // namespace lumivar::platform::wlr
