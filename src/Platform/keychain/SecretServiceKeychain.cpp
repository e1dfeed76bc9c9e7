/*
 * Keeps secrets in the desktop's keyring through libsecret's blocking calls. Each operation makes
 * a `Visit`, which connects anew and puts one deadline over all the calls within it; when the time
 * is up, a timer cancels the call that is running. Items are found by their service, and by their
 * account where one is given. Failures of the keyring come out as `KeychainError`.
 */
#include "Platform/keychain/SecretServiceKeychain.h"

#include "Base/Releasing.h"

#include <fmt/core.h>
#include <libsecret/secret.h>

#include <memory>

namespace lumivar::platform {
namespace {

template <class Object, auto release = g_object_unref>
using Owned = std::unique_ptr<Object, Releasing<release>>;

using Attributes = Owned<GHashTable, g_hash_table_unref>;
using Value = Owned<SecretValue, secret_value_unref>;
using Text = Owned<gchar, g_free>;

// With no flag set, the schema's name takes part in the match, so changing it or an attribute's
// name would leave items stored earlier unfound.
const SecretSchema schema{
    .name = "org.freedesktop.Secret.Generic",
    .flags = SECRET_SCHEMA_NONE,
    .attributes = {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}}};

/// The bus carries nothing but valid UTF-8, and a peer chooses its own name and identifier.
Text busText(const std::string& text) {
    // Bytes that are not UTF-8 become U+FFFD, in the same way for storing and searching, so an
    // altered name still finds its item.
    return Text(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
}

Attributes attributesOf(const std::string& service) {
    // Leaving out the account matches the items of all accounts under the service. The null ends
    // the argument list.
    return Attributes(secret_attributes_build(&schema, "service", busText(service).get(), nullptr));
}

Attributes attributesOf(const std::string& service, const std::string& account) {
    return Attributes(secret_attributes_build(&schema, "service", busText(service).get(), "account",
                                              busText(account).get(), nullptr));
}

/// One visit to the keyring under one deadline. Each visit connects anew, so a keyring that was restarted or unlocked
/// meanwhile simply works.
class Visit {
public:
    Visit(Queue& deadlines, Duration patience)
        : patience_(patience),
          deadline_(
              deadlines.after(patience, [cancellable = cancellable_] { g_cancellable_cancel(cancellable.get()); })) {
        try {
            service_.reset(call(secret_service_open_sync, SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION));
        } catch (const KeychainError& error) {
            // A missed deadline already carries its own message; other failures to connect are
            // reported as a missing keyring.
            if (isOverdue()) throw;
            throw KeychainError(
                fmt::format("there is no keyring; install and start one that offers the Secret Service, "
                            "such as gnome-keyring ({})",
                            error.what()));
        }
    }

    SecretService* service() const { return service_.get(); }

    /// Calls one of libsecret's blocking functions, all of which end with a cancellable and an error.
    template <class Result, class... Parameters, class... Arguments>
    Result call(Result (*function)(Parameters...), Arguments... arguments) const {
        // A null or false result after the deadline counts as a timeout, which comes before
        // libsecret's own word that the call was cancelled. Without a deadline or an error such a
        // result is returned as it is, since an empty list is null too, so callers must judge it.
        GError* failure = nullptr;
        const Result result = function(arguments..., cancellable_.get(), &failure);
        // Takes ownership before anything can throw, so the error is freed on each way out.
        const Owned<GError, g_error_free> error(failure);
        if (!result && isOverdue())
            throw KeychainError(
                fmt::format("the keyring did not answer within {:g} s; restart its daemon", toSeconds(patience_)));
        if (error) throw KeychainError(error->message);
        return result;
    }

    /// A locked keyring may answer a search with nothing and no error, which must not pass for "not there".
    std::vector<Owned<SecretItem>> find(const Attributes& attributes) const {
        // SECRET_SEARCH_ALL asks for all matches instead of one. Neither unlocking nor loading is
        // requested, so locked items come back as well, and secrets have to be fetched separately.
        const Owned<GList, g_list_free> list(
            call(secret_service_search_sync, service(), &schema, attributes.get(), SECRET_SEARCH_ALL));
        // The list frees only its nodes; the reference to each item passes to this vector.
        std::vector<Owned<SecretItem>> items;
        for (const GList* node = list.get(); node; node = node->next)
            items.emplace_back(static_cast<SecretItem*>(node->data));

        // Locked items are dropped while an unlocked one remains. With none left, a locked match
        // or a locked default keyring throws, so callers may take an empty result for "not there".
        const bool someLocked = std::erase_if(items, [](auto& item) { return secret_item_get_locked(item.get()); }) > 0;
        if (items.empty() && (someLocked || defaultIsLocked()))
            throw KeychainError("the keyring is locked; unlock it, or log in with a password");
        return items;
    }

    // Deletes one item after another, so a failure part-way leaves the earlier ones gone. Finding
    // none is no error.
    void removeAll(const Attributes& attributes) const {
        for (const auto& item : find(attributes))
            call(secret_item_delete_sync, item.get());
    }

private:
    // The cancellable doubles as the mark of a missed deadline, which holds as long as the timer
    // alone cancels it.
    bool isOverdue() const { return g_cancellable_is_cancelled(cancellable_.get()); }

    // Without a default keyring the answer is no, so a search that matched nothing comes back
    // empty instead of blaming a lock.
    bool defaultIsLocked() const {
        const Owned<SecretCollection> collection(
            call(secret_collection_for_alias_sync, service(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE));
        return collection && secret_collection_get_locked(collection.get());
    }

    const Duration patience_;
    // Must stand before `deadline_`, whose callback copies the pointer while the members are being
    // built. That copy keeps the cancellable alive for as long as the callback exists.
    const std::shared_ptr<GCancellable> cancellable_{g_cancellable_new(), g_object_unref};
    const Timer deadline_;
    Owned<SecretService> service_;
};

} // namespace

SecretServiceKeychain::SecretServiceKeychain(Duration patience) : patience_(patience) {}

std::optional<Bytes> SecretServiceKeychain::secret(const std::string& service, const std::string& account) {
    const Visit visit(deadlines_, patience_);
    const auto items = visit.find(attributesOf(service, account));
    if (items.empty()) return std::nullopt;

    // The search brought no secrets, so this one is loaded first; otherwise the getter below could
    // return null. Where several items match, the first is read.
    visit.call(secret_item_load_secret_sync, items.front().get());
    const Value value(secret_item_get_secret(items.front().get()));
    if (!value) throw KeychainError("the keyring withheld the secret");
    gsize size = 0;
    const gchar* bytes = secret_value_get(value.get(), &size);
    // The bytes belong to `value`, which is released on return. Their size comes with them, so a
    // secret may contain zero bytes.
    return Bytes::copy(std::string_view(bytes, size));
}

void SecretServiceKeychain::store(const std::string& service, const Item& item, const Bytes& secret) {
    const Visit visit(deadlines_, patience_);
    const Attributes attributes = attributesOf(service, item.account);
    const Text label = busText(item.label);
    const Value value(
        secret_value_new(secret.text().data(), static_cast<gssize>(secret.size()), "application/octet-stream"));

    // Throws on a locked keyring before anything is written, so an item hidden by the lock does
    // not get a double.
    const auto existing = visit.find(attributes);
    // All matches get the new secret, so it does not matter which one `secret` reads first. Secret
    // and label are set by separate calls: a failure between them leaves the new secret under the
    // old label.
    for (const auto& known : existing) {
        visit.call(secret_item_set_secret_sync, known.get(), value.get());
        visit.call(secret_item_set_label_sync, known.get(), label.get());
    }
    // Runs only where nothing matched. A false result without an error would otherwise pass for
    // success.
    if (existing.empty() && !visit.call(secret_service_store_sync, visit.service(), &schema, attributes.get(),
                                        SECRET_COLLECTION_DEFAULT, label.get(), value.get()))
        throw KeychainError("the keyring did not take the item; create a default keyring");
}

std::vector<Keychain::Item> SecretServiceKeychain::items(const std::string& service) {
    const Visit visit(deadlines_, patience_);
    std::vector<Item> items;
    for (const auto& item : visit.find(attributesOf(service))) {
        // The account found below points into this table, so it has to outlive the lookup. An item
        // without an account is left out, and a missing label becomes an empty one.
        const Attributes attributes(secret_item_get_attributes(item.get()));
        const Text label(secret_item_get_label(item.get()));
        if (const auto* account = static_cast<const char*>(g_hash_table_lookup(attributes.get(), "account")))
            items.push_back({account, label ? label.get() : ""});
    }
    return items;
}

void SecretServiceKeychain::remove(const std::string& service, const std::string& account) {
    // The temporary visit lasts until the end of the statement, so its deadline covers the search
    // and the deletions together.
    Visit(deadlines_, patience_).removeAll(attributesOf(service, account));
}

void SecretServiceKeychain::removeAll(const std::string& service) {
    Visit(deadlines_, patience_).removeAll(attributesOf(service));
}

} // namespace lumivar::platform
