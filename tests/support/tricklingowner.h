/*
 * Serves a PNG through the X CLIPBOARD selection in small, delayed pieces. The constructor starts
 * a thread whose loop answers selection requests and watches for the requestor to delete the
 * property, the sign that it has read what was there. That deletion starts the pause, and the next
 * piece goes out when the pause is over. The connection and the transfer state belong to that
 * thread; the creating thread shares only the two atomics with it, so it can wait for owns()
 * before it asks for the clipboard.
 */
#pragma once

#include "platform/xconnection.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <atomic>
#include <poll.h>
#include <thread>
#include <xcb/xcb.h>

// Another program on the clipboard that offers a PNG and sends it slowly: in pieces (the X
// clipboard's INCR transfer), pausing between them. On a connection and a thread of its own.
class TricklingOwner
{
public:
    TricklingOwner(QByteArray png, int pieceBytes, int pauseMs)
        : m_png(std::move(png))
        , m_pieceBytes(pieceBytes)
        , m_pauseMs(pauseMs)
        , m_thread([this] { run(); })
    {
    }
    ~TricklingOwner()
    {
        // The loop tests this flag between polls of at most 10 ms. The join keeps the members
        // alive until run() has stopped using them.
        m_stop = true;
        m_thread.join();
    }
    TricklingOwner(const TricklingOwner &) = delete;
    TricklingOwner &operator=(const TricklingOwner &) = delete;

    bool owns() const { return m_owns; }

private:
    xcb_atom_t atom(const char *name)
    {
        // Blocks for a round trip to the server, which creates the name if it does not exist yet.
        const platform::XReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, uint16_t(strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    void notify(const xcb_selection_request_event_t &request, xcb_atom_t property)
    {
        xcb_selection_notify_event_t event {};
        event.response_type = XCB_SELECTION_NOTIFY;
        event.requestor = request.requestor;
        event.selection = request.selection;
        event.target = request.target;
        // XCB_ATOM_NONE here tells the requestor that the conversion was refused.
        event.property = property;
        event.time = request.time;
        xcb_send_event(m_c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&event));
    }

    void answer(const xcb_selection_request_event_t &request)
    {
        if (request.target == m_targets) {
            const xcb_atom_t offered[] = { m_targets, m_type };
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                XCB_ATOM_ATOM, 32, 2, offered);
            notify(request, request.property);
        } else if (request.target == m_type) {
            // Selected before the property is written: otherwise the requestor could delete it
            // before this connection listens, and the transfer would never go on.
            const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(m_c, request.requestor, XCB_CW_EVENT_MASK, &events);
            // The INCR property carries only the total size, no image data. Its deletion by the
            // requestor brings the first piece.
            const uint32_t size = uint32_t(m_png.size());
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                m_incr, 32, 1, &size);
            notify(request, request.property);
            m_requestor = request.requestor;
            m_property = request.property;
            m_sent = 0;
        } else {
            notify(request, XCB_ATOM_NONE);
        }
    }

    // The next piece, once the one before has been taken and the pause is over; an empty piece
    // ends the transfer.
    void sendPiece()
    {
        // With 2500 bytes and pieces of 1000 the calls send 1000, 1000, 500 and then 0 bytes,
        // since mid() past the end gives an empty array.
        const QByteArray piece = m_png.mid(m_sent, m_pieceBytes);
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_requestor, m_property, m_type, 8,
                            uint32_t(piece.size()), piece.constData());
        m_sent += piece.size();
        if (piece.isEmpty())
            m_requestor = XCB_NONE;
        m_taken = false;
    }

    void run()
    {
        const platform::XConnection x;
        m_c = x.connection();
        const xcb_window_t window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, x.root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_targets = atom("TARGETS");
        m_incr = atom("INCR");
        m_type = atom("image/png");
        xcb_set_selection_owner(m_c, window, atom("CLIPBOARD"), XCB_CURRENT_TIME);
        xcb_flush(m_c);
        m_owns = true;
        QElapsedTimer sinceTaken;
        while (!m_stop) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
                // The top bit only marks events that came through SendEvent.
                const uint8_t type = event->response_type & 0x7f;
                if (type == XCB_SELECTION_REQUEST)
                    answer(*reinterpret_cast<xcb_selection_request_event_t *>(event));
                const auto *property = reinterpret_cast<xcb_property_notify_event_t *>(event);
                // Writing a piece raises a property event too, with the state for a new value;
                // only a deletion means the piece was taken.
                if (type == XCB_PROPERTY_NOTIFY && m_requestor != XCB_NONE
                    && property->window == m_requestor && property->atom == m_property
                    && property->state == XCB_PROPERTY_DELETE) {
                    m_taken = true;
                    sinceTaken.start();
                }
                std::free(event);
            }
            if (m_requestor != XCB_NONE && m_taken && sinceTaken.elapsed() >= m_pauseMs)
                sendPiece();
            xcb_flush(m_c);
            // The short timeout lets the loop notice the end of the pause and m_stop even when no
            // event arrives.
            pollfd fd { xcb_get_file_descriptor(m_c), POLLIN, 0 };
            ::poll(&fd, 1, 10);
        }
    }

    const QByteArray m_png;
    const int m_pieceBytes;
    const int m_pauseMs;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_owns { false };
    xcb_connection_t *m_c = nullptr;
    xcb_atom_t m_targets = XCB_NONE, m_incr = XCB_NONE, m_type = XCB_NONE;
    xcb_window_t m_requestor = XCB_NONE;
    xcb_atom_t m_property = XCB_NONE;
    qsizetype m_sent = 0;
    bool m_taken = false;
    std::thread m_thread; // last: it starts once the rest is set
};
