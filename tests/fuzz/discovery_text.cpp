// A receiver's TXT record as it arrives over multicast DNS from anyone on the link: raw record data, parsed by Avahi
// and read by us into the receiver that the popover lists. Whatever comes, the texts that reach the list are valid
// UTF-8, each the value of its own key or empty.

#include "Base/ManualQueue.h"
#include "Base/UTF8.h"
#include "LumivarSenderKit/session/routes/Discovery.h"
#include "Platform/discovery/AvahiText.h"
#include "support/FakeNetwork.h"
#include "support/FakeServiceBrowser.h"

#include <avahi-common/strlst.h>

#include <cstdlib>
#include <memory>

using namespace lumivar;

namespace {

void mustBeValueOf(const std::string& shown, const platform::TextRecord& record, const char* key) {
    if (shown.empty()) return;
    const auto entry = record.find(key);
    if (entry == record.end() || entry->second != shown || !isValidUTF8(shown)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Avahi wants an address even for a record of no strings, which a replay of an empty file does not give.
    static const std::uint8_t nothing = 0;
    AvahiStringList* list = nullptr;
    if (avahi_string_list_parse(size ? data : &nothing, size, &list) < 0) return 0;
    const std::unique_ptr<AvahiStringList, decltype(&avahi_string_list_free)> owned(list, avahi_string_list_free);
    const platform::TextRecord record = platform::textOf(list);

    test::FakeNetwork network;
    const platform::ServiceInstance instance{"Desk", "_test._tcp", network.add("eth", LinkKind::ethernet).index};
    test::FakeServiceBrowser browser;
    const auto queue = std::make_shared<ManualQueue>();
    sender::Discovery discovery{"_test._tcp", browser, network, queue};
    std::vector<sender::DiscoveredReceiver> receivers;
    discovery.onChange = [&](const std::vector<sender::DiscoveredReceiver>& list) { receivers = list; };
    discovery.start();
    browser.find(instance);
    browser.answer(instance, platform::ResolvedService{"desk.local", 7000, test::ip("10.0.0.2"), record});
    queue->drain();
    if (receivers.size() != 1) std::abort();
    mustBeValueOf(receivers[0].model, record, "model");
    mustBeValueOf(receivers[0].panel, record, "panel");
    mustBeValueOf(receivers[0].deviceID, record, "id");
    return 0;
}
