/*
 * Duration arithmetic on whole seconds for the duration controls. It rounds a value onto a grid
 * whose step grows with its size, moves one step up or down, and converts to and from h:mm:ss
 * text.
 */
#include "settings/duree.h"

#include <QRegularExpression>

namespace {
struct Hms {
    qint32 h, m, s;
};

// Splits seconds into hours, minutes and the seconds left over: 3725 gives 1, 2, 5.
Hms decoupe(qint32 D) {
    const qint32 h = (D / 60) / 60;
    const qint32 m = (D / 60) % 60;
    return {h, m, D - 60 * m - 3600 * h};
}

qint32 multipleSuperieur(qint32 x, qint32 pas) {
    return (x + pas - 1) / pas * pas;
}
} // namespace

void ArrondiDuree(qint32& D) {
    auto [h, m, s] = decoupe(D);
    // Example: 1:02:05 becomes 1:15:00. Between 4 and 10 minutes the seconds are simply dropped.
    if (h > 0) {
        s = 0;
        m = multipleSuperieur(m, 15);
    } else if (m > 3) {
        s = 0;
        if (m > 30)
            m = multipleSuperieur(m, 10);
        else if (m > 10)
            m = multipleSuperieur(m, 5);
    } else {
        s = multipleSuperieur(s, 10);
    }
    D = s + 60 * m + 3600 * h;
}

void DureeSuivante(qint32& D) {
    auto [h, m, s] = decoupe(D);
    if (h > 0) {
        s = 0;
        m += 15;
    } else if (m > 3) {
        s = 0;
        m += m > 30 ? 10 : m > 10 ? 5 : 1;
    } else {
        s += m == 0 ? 10 : 15;
    }
    D = s + 60 * m + 3600 * h;
}

void DureePrecedente(qint32& D) {
    auto [h, m, s] = decoupe(D);
    if (h > 0) {
        s = 0;
        m -= 15;
    } else if (m > 3) {
        s = 0;
        m -= m > 30 ? 10 : m > 10 ? 5 : 1;
    } else if (m == 0) {
        // With no minutes, stepping down never goes below 10 s.
        s = s > 10 ? s - 10 : 10;
    } else {
        // Negative seconds borrow from the minutes when recombined: 1:00 stepped down gives 0:45.
        s -= 15;
    }
    D = s + 60 * m + 3600 * h;
}

QString FormatDuree(qint32 secondes) {
    secondes = std::max(secondes, 0);
    return QStringLiteral("%1:%2:%3")
        .arg(secondes / 3600)
        .arg(secondes / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(secondes % 60, 2, 10, QLatin1Char('0'));
}

// Hours take up to three digits. Minutes or seconds above 59 are refused, and secondes is then
// left untouched.
bool LitDuree(const QString& texte, qint32& secondes) {
    static const QRegularExpression forme(
        QStringLiteral("^\\s*(\\d{1,3}):(\\d{1,2})(?::(\\d{1,2}))?\\s*$"));
    const QRegularExpressionMatch m = forme.match(texte);
    if (!m.hasMatch()) return false;
    const int h = m.captured(1).toInt(), mn = m.captured(2).toInt();
    const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    if (mn > 59 || s > 59) return false;
    secondes = h * 3600 + mn * 60 + s;
    return true;
}
