/*
 * Keeps a service announced through an Avahi entry group. Publishing builds an Announcement around
 * the caller's reply and submits it to the link; the Registration handed back holds the link's
 * ticket and sends later text changes through it. The Announcement fills and commits the group,
 * varies the name while it collides, and mails back confirmations or a single failure, after which
 * it does nothing more.
 */
#include "Platform/discovery/AvahiServicePublisher.h"

#include "Base/UTF8.h"
#include "Platform/discovery/AvahiLink.h"

#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>

namespace lumivar::platform {
namespace {

using TextList = AvahiOwned<AvahiStringList, avahi_string_list_free>;
using Answers = Mailbox<std::optional<PublishFailure>>;

constexpr const char* localDomain = "local";
constexpr AvahiPublishFlags noFlags{};

// What DNS has room for.
constexpr std::size_t longestName = 63;
constexpr std::size_t longestTextEntry = 255;

/// The bus library ends the process over a text that is not valid UTF-8, and a host's name need not be.
std::string fitted(std::string_view text, std::size_t limit) {
    // The limit counts bytes and may cut a character in two; taking the valid prefix after the cut
    // drops the broken piece. A 64-byte name that ends in a two-byte character comes out as 62
    // bytes, not 63.
    return std::string(validUTF8Prefix(text.substr(0, limit)));
}

TextList listOf(const TextRecord& record) {
    AvahiStringList* list = nullptr;
    // The limit covers key, equals sign and value together, so a 10-byte key leaves 244 bytes for
    // its value. Avahi copies the entry and returns the new head of the list, so the temporary
    // string may go at once.
    for (const auto& [key, value] : record)
        list = avahi_string_list_add(list, fitted(key + '=' + value, longestTextEntry).c_str());
    return TextList(list);
}

class Announcement final : public AvahiLink::Request {
public:
    Announcement(Answers answers, ServiceDescription service)
        : answers_(std::move(answers)), service_(std::move(service)) {
        service_.name = fitted(service_.name, longestName);
    }

    void open(AvahiClient* client) override {
        // A request that still waits, or whose group was dropped for a host rename, gets its group
        // here. One that has failed stays dead even if the daemon comes back.
        if (group_ || hasFailed_) return;
        group_.reset(avahi_entry_group_new(client, onState, this));
        if (group_)
            commit();
        else
            fail(avahi_client_errno(client));
    }

    void daemonLost() override {
        // Without a group nothing was announced through this daemon, so the request goes on
        // waiting instead of failing.
        if (group_) fail(AVAHI_ERR_DISCONNECTED);
        group_.reset();
    }

    /// The records name the host, so they are made again under its new name.
    void hostRenaming() override { group_.reset(); }

    void setText(TextRecord text) {
        // Stored before the check, so that text set while there is no group goes out with the next
        // commit.
        service_.text = std::move(text);
        if (!group_ || hasFailed_) return;
        avahi_entry_group_update_service_txt_strlst(group_.get(), interface(), AVAHI_PROTO_UNSPEC, noFlags,
                                                    service_.name.c_str(), service_.type.c_str(), localDomain,
                                                    listOf(service_.text).get());
    }

private:
    static void onState(AvahiEntryGroup* group, AvahiEntryGroupState state, void* context) {
        auto& self = *static_cast<Announcement*>(context);
        // Keeps a late confirmation from following a failure.
        if (self.hasFailed_) return;
        // May be sent more than once: a group made anew after a host rename confirms again.
        if (state == AVAHI_ENTRY_GROUP_ESTABLISHED) self.answers_.send(std::nullopt);
        if (state == AVAHI_ENTRY_GROUP_FAILURE) self.fail(avahi_client_errno(avahi_entry_group_get_client(group)));
        if (state == AVAHI_ENTRY_GROUP_COLLISION) {
            // Empties the group but keeps it, so that commit() can add the service under its new
            // name without the old records beside it.
            avahi_entry_group_reset(group);
            self.rename();
            self.commit();
        }
    }

    void commit() {
        int result = add();
        // A name that another program on this computer holds is refused at once, not after probing.
        for (; result == AVAHI_ERR_COLLISION; result = add())
            rename();
        // Adding only fills the group; the commit starts the announcement. A name held elsewhere
        // on the network shows up later, as the collision state in onState().
        if (result == AVAHI_OK) result = avahi_entry_group_commit(group_.get());
        if (result != AVAHI_OK) fail(result);
    }

    // The null host stands for the daemon's own host name, which is why a host rename calls for
    // new records.
    int add() const {
        return avahi_entry_group_add_service_strlst(group_.get(), interface(), AVAHI_PROTO_UNSPEC, noFlags,
                                                    service_.name.c_str(), service_.type.c_str(), localDomain, nullptr,
                                                    service_.port, listOf(service_.text).get());
    }

    void rename() {
        // The library allocates the new name, so avahi_free has to release it. "Screen" becomes
        // "Screen #2", and that becomes "Screen #3".
        const AvahiOwned<char, avahi_free> next(avahi_alternative_service_name(service_.name.c_str()));
        service_.name = next ? next.get() : "";
    }

    void fail(int code) {
        // Only the first failure is reported; the flag is never cleared.
        if (std::exchange(hasFailed_, true)) return;
        answers_.send(PublishFailure{code, code == AVAHI_ERR_ACCESS_DENIED || code == AVAHI_ERR_NOT_PERMITTED});
    }

    AvahiIfIndex interface() const {
        const bool everywhere = service_.interfaceIndex == ServiceDescription::everyInterface;
        // Avahi's value for all interfaces is -1, not the 0 that the description uses, so it has
        // to be translated.
        return everywhere ? AVAHI_IF_UNSPEC : static_cast<AvahiIfIndex>(service_.interfaceIndex);
    }

    const Answers answers_;
    ServiceDescription service_;
    bool hasFailed_ = false;
    // Declared last and so destroyed first: its callback holds a pointer to this object and uses
    // the members above.
    AvahiOwned<AvahiEntryGroup, avahi_entry_group_free> group_;
};

class Registration final : public ServiceRegistration {
public:
    // The reference is taken while the pointer still owns the announcement, and only then does the
    // link receive it. This rests on announcement_ being declared before ticket_.
    Registration(AvahiLink& link, std::unique_ptr<Announcement> announcement, std::shared_ptr<void> listener)
        : announcement_(*announcement), ticket_(link.submit(std::move(announcement), std::move(listener))) {}

    void setText(const TextRecord& text) override {
        // The text is copied into the call, because the caller's reference may be gone by the time
        // it runs.
        ticket_->post([&announcement = announcement_, text] { announcement.setText(text); });
    }

private:
    Announcement& announcement_;
    const std::unique_ptr<AvahiLink::Ticket> ticket_;
};

} // namespace

AvahiServicePublisher::AvahiServicePublisher() : link_(std::make_shared<AvahiLink>("this display cannot be found")) {}

std::unique_ptr<ServiceRegistration> AvahiServicePublisher::publish(ServiceDescription service, QueueRef queue,
                                                                    Reply onReply) {
    const auto listener = std::make_shared<Reply>(std::move(onReply));
    auto announcement = std::make_unique<Announcement>(Answers(queue, listener), std::move(service));
    return std::make_unique<Registration>(*link_, std::move(announcement), listener);
}

} // namespace lumivar::platform
