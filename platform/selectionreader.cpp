/*
 * Reads the clipboard over an X connection of its own by asking the owner to convert the
 * selection. The first conversion asks for TARGETS, the list of formats on offer, the second for
 * the first wanted type in that list. For each, the owner writes to a property of a private
 * window, and the bytes are taken once its notice arrives, whole or piece by piece. One deadline
 * and one cancel flag cover the waits of both conversions.
 */
#include "platform/selectionreader.h"

#include "platform/xconnection.h"

#include <QDeadlineTimer>
#include <QList>
#include <functional>
#include <optional>
#include <poll.h>
#include <xcb/xcb.h>

namespace platform {

namespace {

// Caps each sleep in poll(), so that a cancel is noticed within about this time though no event
// arrives.
constexpr int CheckCancelMs = 50;

xcb_atom_t atom(xcb_connection_t *c, const QByteArray &name)
{
    const XReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The requests of one clipboard read: a window whose property the owner writes to.
class Transfer
{
public:
    Transfer(const XConnection &x, const QDeadlineTimer &deadline,
             const std::atomic<bool> &cancelled)
        : m_c(x.connection())
        , m_deadline(deadline)
        , m_cancelled(cancelled)
        , m_window(xcb_generate_id(m_c))
        , m_property(atom(m_c, "MOCHAN_CLIPBOARD"))
        , m_clipboard(atom(m_c, "CLIPBOARD"))
        , m_incr(atom(m_c, "INCR"))
    {
        // The pieces of an INCR transfer are announced only by property changes, which need this
        // mask.
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, x.root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
    }
    ~Transfer() { xcb_destroy_window(m_c, m_window); }

    bool timedOut() const { return m_timedOut; }

    // The clipboard's contents as target, or nothing (see timedOut()).
    std::optional<std::pair<xcb_atom_t, QByteArray>> convert(xcb_atom_t target, qint64 maxBytes)
    {
        // Clears what an earlier conversion may have left: the server deletes a property only when
        // it has been read to its end.
        xcb_delete_property(m_c, m_window, m_property);
        xcb_convert_selection(m_c, m_window, m_clipboard, target, m_property, XCB_CURRENT_TIME);
        xcb_flush(m_c);
        bool converted = false;
        if (!waitFor([&](xcb_generic_event_t *event) {
                // The top bit marks events sent by another client, as an owner's notice is, so it
                // is masked off.
                if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                    return false;
                const auto *notify = reinterpret_cast<xcb_selection_notify_event_t *>(event);
                // None means that the owner refused the target or that nobody owns the clipboard.
                converted = notify->property != XCB_ATOM_NONE;
                return true;
            })
            || !converted)
            return std::nullopt;
        // Taking the property also deletes it, which for INCR tells the owner to start sending.
        auto [type, bytes] = take(maxBytes);
        if (type != m_incr)
            return std::pair(type, bytes);
        // In pieces: each is written once the one before has been taken; an empty one ends.
        QByteArray whole;
        for (;;) {
            if (!waitFor([this](xcb_generic_event_t *event) {
                    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                        return false;
                    // Deleting a piece raises an event for this property too; only a new value
                    // brings data.
                    const auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(event);
                    return notify->atom == m_property && notify->state == XCB_PROPERTY_NEW_VALUE;
                }))
                return std::nullopt;
            auto [pieceType, piece] = take(maxBytes - whole.size());
            if (piece.isEmpty())
                return std::pair(pieceType, whole);
            whole += piece;
            if (whole.size() > maxBytes)
                return std::pair(pieceType, whole);
        }
    }

private:
    // Reads and deletes the property: at most a little over maxBytes of it.
    std::pair<xcb_atom_t, QByteArray> take(qint64 maxBytes)
    {
        // Room for a few bytes past the limit lets the caller see an overrun: a limit of 100 gives
        // 27 words, or 108 bytes, and a limit of 0 still reads 8.
        const uint32_t words = uint32_t(qBound(qint64(1), maxBytes / 4 + 2, qint64(0x7fffffff)));
        const XReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_c,
            xcb_get_property(m_c, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, words),
            nullptr));
        if (!reply)
            return { XCB_ATOM_NONE, {} };
        const int length = xcb_get_property_value_length(reply.get());
        return { reply->type,
                 QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                            length) };
    }

    // Handles events until one is wanted; false when time runs out or the read is cancelled.
    bool waitFor(const std::function<bool(xcb_generic_event_t *)> &wanted)
    {
        for (;;) {
            // Queued events are handled before the limits are checked, so an answer that has
            // already arrived still counts.
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
                const bool found = wanted(event);
                std::free(event);
                if (found)
                    return true;
            }
            if (xcb_connection_has_error(m_c) || m_cancelled)
                return false;
            if (m_deadline.hasExpired()) {
                // Set only here, so that a cancel or a lost connection is not reported as a
                // timeout.
                m_timedOut = true;
                return false;
            }
            pollfd fd { xcb_get_file_descriptor(m_c), POLLIN, 0 };
            ::poll(&fd, 1, int(qMin<qint64>(m_deadline.remainingTime(), CheckCancelMs)));
        }
    }

    // Comes first because the initialisers of the window and the atoms use it.
    xcb_connection_t *m_c;
    QDeadlineTimer m_deadline;
    const std::atomic<bool> &m_cancelled;
    xcb_window_t m_window;
    xcb_atom_t m_property;
    xcb_atom_t m_clipboard;
    xcb_atom_t m_incr;
    bool m_timedOut = false;
};

} // namespace

SelectionReader::Result SelectionReader::read(const QStringList &types, qint64 maxBytes,
                                              int timeoutMs, const std::atomic<bool> &cancelled)
{
    const QDeadlineTimer deadline(timeoutMs);
    const XConnection x;
    Result result;
    if (!x.isConnected())
        return result;
    xcb_connection_t *c = x.connection();
    // Declared after x, so that its window is destroyed while x still exists.
    Transfer transfer(x, deadline, cancelled);
    // No owner, or one that offers nothing, has nothing wanted.
    const auto targets = transfer.convert(atom(c, "TARGETS"), 64 * 1024);
    if (!targets) {
        result.outcome = transfer.timedOut() ? Outcome::TimedOut : Outcome::NothingWanted;
        return result;
    }
    const auto *offered = reinterpret_cast<const xcb_atom_t *>(targets->second.constData());
    const QList<xcb_atom_t> offers(offered, offered + targets->second.size() / 4);
    for (const QString &type : types) {
        const xcb_atom_t wanted = atom(c, type.toLatin1());
        if (!offers.contains(wanted))
            continue;
        const auto contents = transfer.convert(wanted, maxBytes);
        // An offered type that fails ends the read; later types are not tried.
        if (!contents) {
            result.outcome = transfer.timedOut() ? Outcome::TimedOut : Outcome::Failed;
            return result;
        }
        result.type = type;
        result.bytes = contents->second;
        // Exactly maxBytes still counts as read; one byte more is too large, and the bytes are
        // dropped.
        result.outcome = result.bytes.size() > maxBytes ? Outcome::TooLarge : Outcome::Read;
        if (result.outcome == Outcome::TooLarge)
            result.bytes.clear();
        return result;
    }
    result.outcome = Outcome::NothingWanted;
    return result;
}

} // namespace platform
