// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// One dish of a canteen's menu: a 72-point photo (the dish symbol without one), then the name,
// the description (3 lines at most), price and diet pill, and the allergens (2 lines at most),
// on a sunken rounded card. `dish` is a row of `CanteenMenuModel.dishes`.
Rectangle {
    id: row
    property var dish: ({})

    implicitHeight: Math.max(photo.height, column.implicitHeight) + 20
    radius: 12
    color: AppPalette.surfaceSunken
    Accessible.role: Accessible.StaticText
    Accessible.name: [dish.name, dish.description, dish.price, dish.diet, dish.allergens]
        .filter(function (part) { return part !== undefined && part !== "" }).join(", ")

    RemoteImage {
        id: photo
        x: 10
        y: 10
        width: 72
        height: 72
        clip: true
        url: row.dish.imageUrl || ""
        placeholderSymbol: row.dish.symbol || "fork.knife"
        Accessible.name: row.dish.photoLabel || ""
    }
    Column {
        id: column
        x: photo.x + photo.width + 12
        y: 10
        width: row.width - x - 10
        spacing: 4

        Text {
            width: parent.width
            text: row.dish.name || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: AppFonts.subheadline.family
            font.pixelSize: AppFonts.subheadline.pixelSize
            font.weight: Font.DemiBold
            color: AppPalette.textPrimary
        }
        Text {
            width: parent.width
            visible: text !== ""
            text: row.dish.description || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font: AppFonts.footnote
            color: AppPalette.textSecondary
        }
        Row {
            spacing: 6
            visible: price.text !== "" || diet.visible
            Text {
                id: price
                anchors.verticalCenter: parent.verticalCenter
                visible: text !== ""
                text: row.dish.price || ""
                textFormat: Text.PlainText
                font.family: AppFonts.footnote.family
                font.pixelSize: AppFonts.footnote.pixelSize
                font.weight: Font.DemiBold
                color: AppPalette.textPrimary
            }
            StatusPill {
                id: diet
                visible: text !== ""
                text: row.dish.diet || ""
                kind: StatusPill.Green
                systemImage: row.dish.dietSymbol || ""
            }
        }
        Text {
            width: parent.width
            visible: text !== ""
            text: row.dish.allergens || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.family: AppFonts.caption.family
            font.pixelSize: AppFonts.caption.pixelSize - 1
            color: AppPalette.textTertiary
        }
    }
}
