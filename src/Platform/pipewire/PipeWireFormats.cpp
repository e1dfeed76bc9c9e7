/*
 * Writes format offers as SPA pods into a builder that the caller supplies. Audio offers are fixed
 * to one type, rate and channel count, while video offers may leave choices and ranges open for
 * the other side to settle. The pods returned lie in the builder's memory, so that memory must
 * last as long as they are used.
 */
#include "Platform/pipewire/PipeWireFormats.h"

#include <spa/param/audio/format-utils.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

namespace lumivar::platform {
namespace {

/// The value alone where the offer names one, else the range with the preferred value first.
template <typename Value, typename Add>
void addOffered(spa_pod_builder& builder, std::uint32_t key, const Offered<Value>& offered, const Add& add) {
    // The key goes first, and whatever is added next becomes its value, here either a plain value
    // or a whole choice.
    spa_pod_builder_prop(&builder, key, 0);
    if (offered.smallest == offered.preferred && offered.largest == offered.preferred) return add(offered.preferred);
    spa_pod_frame choice{};
    spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Range, 0);
    // A range is read by position: default, smallest, largest. A rate that prefers 30/1 between
    // 1/1 and 60/1 is written in just that order.
    for (const Value& value : {offered.preferred, offered.smallest, offered.largest})
        add(value);
    spa_pod_builder_pop(&builder, &choice);
}

void addSize(spa_pod_builder& builder, std::uint32_t key, const Offered<VideoSize>& size) {
    addOffered(builder, key, size,
               [&](const VideoSize& value) { spa_pod_builder_rectangle(&builder, value.width, value.height); });
}

void addRate(spa_pod_builder& builder, std::uint32_t key, const Offered<VideoRate>& rate) {
    addOffered(builder, key, rate,
               [&](const VideoRate& value) { spa_pod_builder_fraction(&builder, value.frames, value.seconds); });
}

} // namespace

const spa_pod* sampleFormat(spa_pod_builder& builder, SampleType type, int rate, int channels) {
    spa_audio_info_raw info{};
    info.format = type == SampleType::s16 ? SPA_AUDIO_FORMAT_S16 : SPA_AUDIO_FORMAT_F32;
    info.rate = static_cast<std::uint32_t>(rate);
    info.channels = static_cast<std::uint32_t>(channels);
    // The caller passes 1 or 2 channels; everything but 1 is laid out as a stereo pair.
    if (channels == 1) {
        info.position[0] = SPA_AUDIO_CHANNEL_MONO;
    } else {
        info.position[0] = SPA_AUDIO_CHANNEL_FL;
        info.position[1] = SPA_AUDIO_CHANNEL_FR;
    }
    return spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info);
}

const spa_pod* videoFormat(spa_pod_builder& builder, const VideoOffer& offer) {
    spa_pod_frame object{};
    spa_pod_builder_push_object(&builder, &object, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    spa_pod_builder_add(&builder, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
                        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), 0);
    // An enumeration lists its default first, and then every choice.
    spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_format, 0);
    spa_pod_frame choice{};
    spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Enum, 0);
    // The list must not be empty. Layouts A and B are written as A, A, B.
    spa_pod_builder_id(&builder, offer.layouts.front());
    for (const auto layout : offer.layouts)
        spa_pod_builder_id(&builder, layout);
    spa_pod_builder_pop(&builder, &choice);
    if (offer.modifier) {
        // Mandatory rules out a peer that does not handle modifiers, instead of letting it ignore
        // the property. The other flag keeps negotiation from settling the modifier by itself.
        spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_modifier,
                             SPA_POD_PROP_FLAG_MANDATORY | SPA_POD_PROP_FLAG_DONT_FIXATE);
        // The frame can serve again because the layouts' choice is already popped. This
        // enumeration has one choice, so the same modifier stands as default and as choice.
        spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Enum, 0);
        spa_pod_builder_long(&builder, static_cast<std::int64_t>(*offer.modifier));
        spa_pod_builder_long(&builder, static_cast<std::int64_t>(*offer.modifier));
        spa_pod_builder_pop(&builder, &choice);
    }
    addSize(builder, SPA_FORMAT_VIDEO_size, offer.size);
    addRate(builder, SPA_FORMAT_VIDEO_framerate, offer.rate);
    if (offer.maxRate) addRate(builder, SPA_FORMAT_VIDEO_maxFramerate, *offer.maxRate);
    return static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &object));
}

} // namespace lumivar::platform
