// SPDX-License-Identifier: MIT
#include "ui/symboltable.h"

#include <QHash>
#include <algorithm>
#include <iterator>

namespace qvn {

namespace {

struct Entry
{
    const char *name;
    char32_t codepoint;
};

// System symbol names the app's screens use, and the glyph of the bundled icon font (Material
// Icons, named in the comment) that stands for each. Sorted by name.
constexpr Entry kEntries[] = {
    { "antenna.radiowaves.left.and.right", 0xE51E }, // sensors
    { "antenna.radiowaves.left.and.right.slash", 0xE51F }, // sensors_off
    { "arkit", 0xE9FE }, // view_in_ar
    { "arrow.clockwise", 0xE5D5 }, // refresh
    { "arrow.counterclockwise", 0xE042 }, // replay
    { "arrow.left.and.right", 0xE8D4 }, // swap_horiz
    { "arrow.triangle.turn.up.right.diamond", 0xE52E }, // directions
    { "arrow.turn.up.left", 0xEBA6 }, // turn_left
    { "arrow.turn.up.right", 0xEBAB }, // turn_right
    { "arrow.up", 0xE5D8 }, // arrow_upward
    { "arrow.up.and.down.square", 0xE8D5 }, // swap_vert
    { "arrow.up.arrow.down", 0xE8D5 }, // swap_vert
    { "arrow.up.arrow.down.square", 0xE8D5 }, // swap_vert
    { "arrow.up.arrow.down.square.fill", 0xF1A0 }, // elevator
    { "arrow.up.left.and.arrow.down.right", 0xF1CE }, // open_in_full
    { "arrow.up.to.line", 0xE25A }, // vertical_align_top
    { "arrow.uturn.down", 0xEBA1 }, // u_turn_left
    { "banknote", 0xEF63 }, // payments
    { "bell", 0xE7F5 }, // notifications_none
    { "bell.fill", 0xE7F4 }, // notifications
    { "binoculars", 0xE2DB }, // travel_explore
    { "binoculars.fill", 0xE2DB }, // travel_explore
    { "birthday.cake.fill", 0xE7E9 }, // cake
    { "bolt.fill", 0xEA0B }, // bolt
    { "book.closed.fill", 0xE865 }, // book
    { "book.fill", 0xEA19 }, // menu_book
    { "books.vertical", 0xE02F }, // library_books
    { "books.vertical.fill", 0xE54B }, // local_library
    { "building.2.fill", 0xEA40 }, // apartment
    { "building.columns.fill", 0xE84F }, // account_balance
    { "bus.fill", 0xE530 }, // directions_bus
    { "calendar", 0xE935 }, // calendar_today
    { "camera.fill", 0xE412 }, // photo_camera
    { "camera.viewfinder", 0xE3B4 }, // center_focus_strong
    { "carrot", 0xF205 }, // grass
    { "chair.fill", 0xEFED }, // chair
    { "character.cursor.ibeam", 0xE262 }, // text_fields
    { "chart.bar", 0xE26B }, // bar_chart
    { "checkmark", 0xE5CA }, // check
    { "checkmark.circle", 0xE92D }, // check_circle_outline
    { "checkmark.circle.fill", 0xE86C }, // check_circle
    { "checkmark.seal.fill", 0xEF76 }, // verified
    { "chevron.down", 0xE5CF }, // expand_more
    { "chevron.left", 0xE5CB }, // chevron_left
    { "chevron.left.forwardslash.chevron.right", 0xE86F }, // code
    { "chevron.right", 0xE5CC }, // chevron_right
    { "chevron.up", 0xE5CE }, // expand_less
    { "circle", 0xE836 }, // radio_button_unchecked
    { "circle.dashed", 0xE836 }, // radio_button_unchecked
    { "circle.lefthalf.filled", 0xEB37 }, // contrast
    { "clock", 0xE192 }, // access_time
    { "clock.fill", 0xE8B5 }, // schedule
    { "crown.fill", 0xE7AF }, // workspace_premium
    { "cup.and.saucer.fill", 0xE541 }, // local_cafe
    { "dice.fill", 0xEB40 }, // casino
    { "doc.on.doc", 0xE14D }, // content_copy
    { "door.left.hand.closed", 0xEFFD }, // door_front
    { "door.left.hand.open", 0xEB4F }, // meeting_room
    { "dot.radiowaves.left.and.right", 0xE1E2 }, // wifi_tethering
    { "elevator.fill", 0xF1A0 }, // elevator
    { "ellipsis", 0xE5D3 }, // more_horiz
    { "ellipsis.circle.fill", 0xE5D3 }, // more_horiz
    { "envelope", 0xE158 }, // mail
    { "equal", 0xE25D }, // drag_handle
    { "exclamationmark.bubble", 0xE85A }, // announcement
    { "exclamationmark.bubble.fill", 0xE87F }, // feedback
    { "exclamationmark.circle.fill", 0xE000 }, // error
    { "exclamationmark.octagon.fill", 0xE160 }, // report
    { "exclamationmark.triangle", 0xF083 }, // warning_amber
    { "exclamationmark.triangle.fill", 0xE002 }, // warning
    { "eye", 0xE8F4 }, // visibility
    { "eye.slash.fill", 0xE8F5 }, // visibility_off
    { "figure.roll", 0xE914 }, // accessible
    { "figure.run", 0xE566 }, // directions_run
    { "figure.stairs", 0xF1A9 }, // stairs
    { "figure.walk", 0xE536 }, // directions_walk
    { "figure.walk.motion", 0xE536 }, // directions_walk
    { "fish.fill", 0xF1EA }, // set_meal
    { "flag.checkered", 0xF06E }, // sports_score
    { "flame.fill", 0xEF55 }, // local_fire_department
    { "flask.fill", 0xEA4B }, // science
    { "fork.knife", 0xE56C }, // restaurant
    { "fork.knife.circle.fill", 0xE561 }, // restaurant_menu
    { "forward.end.fill", 0xE044 }, // skip_next
    { "function", 0xE24A }, // functions
    { "gearshape.fill", 0xE8B8 }, // settings
    { "globe.europe.africa.fill", 0xE80B }, // public
    { "graduationcap.fill", 0xE80C }, // school
    { "hammer.fill", 0xEA3C }, // construction
    { "hand.draw.fill", 0xE155 }, // gesture
    { "hand.tap", 0xE913 }, // touch_app
    { "hand.tap.fill", 0xE913 }, // touch_app
    { "heart.fill", 0xE87D }, // favorite
    { "hourglass", 0xE88B }, // hourglass_empty
    { "icloud.and.arrow.up", 0xE2C3 }, // cloud_upload
    { "info.circle", 0xE88F }, // info_outline
    { "info.circle.fill", 0xE88E }, // info
    { "iphone", 0xE32C }, // smartphone
    { "largecircle.fill.circle", 0xE837 }, // radio_button_checked
    { "leaf", 0xEB4C }, // spa
    { "leaf.fill", 0xEA35 }, // eco
    { "lightbulb", 0xE90F }, // lightbulb_outline
    { "line.3.horizontal.decrease.circle", 0xE152 }, // filter_list
    { "list.bullet", 0xE241 }, // format_list_bulleted
    { "location", 0xE1B7 }, // location_searching
    { "location.circle", 0xE87A }, // explore
    { "location.circle.fill", 0xE55C }, // my_location
    { "location.fill", 0xE569 }, // near_me
    { "location.north.fill", 0xE55D }, // navigation
    { "location.north.line", 0xF1E0 }, // north
    { "location.north.line.fill", 0xE55D }, // navigation
    { "location.slash", 0xE1B6 }, // location_disabled
    { "lock.fill", 0xE897 }, // lock
    { "magnifyingglass", 0xE8B6 }, // search
    { "map", 0xE55B }, // map
    { "map.fill", 0xE55B }, // map
    { "mappin", 0xE55F }, // place
    { "mappin.and.ellipse", 0xE55E }, // pin_drop
    { "mappin.circle.fill", 0xE55F }, // place
    { "mic.fill", 0xE029 }, // mic
    { "minus", 0xE15B }, // remove
    { "minus.magnifyingglass", 0xE900 }, // zoom_out
    { "moon.stars.fill", 0xEA46 }, // nights_stay
    { "moon.zzz", 0xEF44 }, // bedtime
    { "moon.zzz.fill", 0xEF44 }, // bedtime
    { "mug.fill", 0xE7D3 }, // soup_kitchen
    { "music.note", 0xE405 }, // music_note
    { "nosign", 0xE14B }, // block
    { "paperplane.fill", 0xE163 }, // send
    { "party.popper.fill", 0xEA65 }, // celebration
    { "pencil", 0xE3C9 }, // edit
    { "person.2", 0xE7FC }, // people_outline
    { "person.2.fill", 0xE7FB }, // people
    { "person.2.slash", 0xE510 }, // person_off
    { "person.3", 0xF233 }, // groups
    { "person.3.fill", 0xF233 }, // groups
    { "person.badge.key.fill", 0xEF3D }, // admin_panel_settings
    { "person.badge.minus", 0xEF66 }, // person_remove
    { "person.badge.plus", 0xE7FE }, // person_add
    { "person.crop.circle.badge.plus", 0xEA4D }, // person_add_alt
    { "person.crop.circle.fill", 0xE853 }, // account_circle
    { "person.crop.square", 0xE851 }, // account_box
    { "person.fill", 0xE7FD }, // person
    { "photo", 0xE410 }, // photo
    { "photo.on.rectangle", 0xE413 }, // photo_library
    { "plus", 0xE145 }, // add
    { "plus.magnifyingglass", 0xE8FF }, // zoom_in
    { "point.topleft.down.to.point.bottomright.curvepath", 0xEACD }, // route
    { "qrcode", 0xEF6B }, // qr_code
    { "qrcode.viewfinder", 0xF206 }, // qr_code_scanner
    { "questionmark.circle", 0xE8FD }, // help_outline
    { "questionmark.circle.fill", 0xE887 }, // help
    { "record.circle", 0xE061 }, // fiber_manual_record
    { "rectangle.portrait.and.arrow.right", 0xE9BA }, // logout
    { "ruler", 0xE41C }, // straighten
    { "scope", 0xE55C }, // my_location
    { "seal", 0xEF76 }, // verified
    { "sensor.tag.radiowaves.forward", 0xE51E }, // sensors
    { "signpost.right.fill", 0xEB91 }, // signpost
    { "snowflake", 0xEB3B }, // ac_unit
    { "sparkles", 0xE65F }, // auto_awesome
    { "square.3.layers.3d", 0xE53B }, // layers
    { "square.and.arrow.down", 0xF090 }, // download
    { "square.and.arrow.up", 0xE6B8 }, // ios_share
    { "stairs", 0xF1A9 }, // stairs
    { "star.fill", 0xE838 }, // star
    { "stop.circle", 0xEF71 }, // stop_circle
    { "stop.circle.fill", 0xEF71 }, // stop_circle
    { "studentdesk", 0xE903 }, // event_seat
    { "sun.max", 0xE518 }, // light_mode
    { "sun.max.fill", 0xE430 }, // wb_sunny
    { "takeoutbag.and.cup.and.straw.fill", 0xE57A }, // fastfood
    { "text.viewfinder", 0xE5FA }, // document_scanner
    { "toilet.fill", 0xE63D }, // wc
    { "trash", 0xE872 }, // delete
    { "tree.fill", 0xEA63 }, // park
    { "triangle.fill", 0xE552 }, // local_pizza
    { "trophy", 0xEA23 }, // emoji_events
    { "trophy.fill", 0xEA23 }, // emoji_events
    { "viewfinder", 0xE3B4 }, // center_focus_strong
    { "wand.and.stars", 0xE663 }, // auto_fix_high
    { "waveform", 0xE1B8 }, // graphic_eq
    { "wifi", 0xE63E }, // wifi
    { "xmark", 0xE5CD }, // close
    { "xmark.circle.fill", 0xE5C9 }, // cancel
};

const QHash<QString, char32_t> &table()
{
    static const QHash<QString, char32_t> t = [] {
        QHash<QString, char32_t> h;
        for (const Entry &e : kEntries)
            h.insert(QString::fromLatin1(e.name), e.codepoint);
        return h;
    }();
    return t;
}

QString toText(char32_t ucs)
{
    return QString::fromUcs4(&ucs, 1);
}

} // namespace

bool SymbolTable::contains(const QString &name)
{
    return table().contains(name);
}

char32_t SymbolTable::codepoint(const QString &name)
{
    return table().value(name, kFallbackCodepoint);
}

QString SymbolTable::glyph(const QString &name)
{
    return toText(codepoint(name));
}

QString SymbolTable::fallbackGlyph()
{
    return toText(kFallbackCodepoint);
}

QStringList SymbolTable::names()
{
    QStringList out;
    out.reserve(int(std::size(kEntries)));
    for (const Entry &e : kEntries)
        out.append(QString::fromLatin1(e.name));
    return out;
}

QString SymbolTable::glyphFor(const QString &name) const
{
    return glyph(name);
}

bool SymbolTable::has(const QString &name) const
{
    return contains(name);
}

} // namespace qvn

#include "moc_symboltable.cpp"
