/*
 * Checks the number and text helpers: parsing and formatting under a comma locale and the C
 * locale, day-fraction times, min/max ordering, unit-prefix rewriting and the single-byte code
 * page. Each slot sets the process-wide default locale itself, and cleanup puts it back to C
 * afterwards, so a French setting never leaks into the next test. The data-driven slots feed the
 * same expectations to both locales to show the results do not depend on the decimal separator.
 */
#include "base/cp1252.h"
#include "base/utilitaires.h"

#include <QLocale>
#include <QTest>

// Number and text helpers, under both decimal separators.
class TstUtilitaires : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QLocale::setDefault is global, so without this reset a row run under French would change how
    // later tests read and write numbers.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void litNombre_data() {
        QTest::addColumn<bool>("virgule");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<double>("attendu");
        // Every row below is added twice, once under French and once under C, with the same
        // expected value: either mark is accepted whatever the locale.
        for (const bool v : {true, false}) {
            const char* l = v ? "," : ".";
            QTest::addRow("%s point", l) << v << "2.5" << 2.5;
            QTest::addRow("%s virgule", l) << v << "2,5" << 2.5;
            QTest::addRow("%s blancs", l) << v << "  -3,25E-2 " << -0.0325;
            QTest::addRow("%s exposant", l) << v << "1e3" << 1000.0;
            QTest::addRow("%s entier", l) << v << "+42" << 42.0;
            // Empty text, letters, a unit stuck to the number and an exponent too large for a
            // double all give NaN instead of a partial value.
            QTest::addRow("%s vide", l) << v << "" << NaN;
            QTest::addRow("%s lettres", l) << v << "abc" << NaN;
            QTest::addRow("%s unite collee", l) << v << "7.01pH" << NaN;
            QTest::addRow("%s debordement", l) << v << "1e999" << NaN;
        }
        // Only the first mark is converted: a thousands separator makes the text unreadable.
        QTest::newRow("virgule milliers") << true << "1.234,5" << NaN;
        // The C-locale counterpart: a comma followed by a point is just as unreadable.
        QTest::newRow("point milliers") << false << "1,234.5" << NaN;
        QTest::newRow("deux points") << true << "1.2.3" << NaN;
    }
    void litNombre() {
        QFETCH(bool, virgule);
        QFETCH(QString, texte);
        QFETCH(double, attendu);
        QLocale::setDefault(virgule ? QLocale(QLocale::French, QLocale::France) : QLocale::c());
        const double lu = LitNombre(texte);
        // NaN never compares equal to itself, so QCOMPARE cannot check it and estNaN is used
        // instead.
        if (estNaN(attendu))
            QVERIFY2(estNaN(lu), qPrintable(QString::number(lu)));
        else
            QCOMPARE(lu, attendu);
        // LitNombreDefaut returns the default exactly where LitNombre gives NaN, and the parsed
        // value otherwise.
        QCOMPARE(LitNombreDefaut(texte, 7.0), estNaN(attendu) ? 7.0 : attendu);
    }

    void formats_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("court");
        // In the short form '#' stands for the locale's decimal mark; FormatNombre's expected text
        // uses a point under both locales.
        QTest::newRow("2.5") << 2.5 << "2.5"
                             << "2#5";
        QTest::newRow("pi") << 3.14159 << "3.14159"
                            << "3#14";
        QTest::newRow("zero") << 0.0 << "0"
                              << "0";
        QTest::newRow("negatif") << -12.5 << "-12.5"
                                 << "-12#5";
        QTest::newRow("entier") << 120.0 << "120"
                                << "120";
        // FormatNombre switches to a two-digit exponent with seven significant digits, while
        // FormatCourt keeps three: 12345678 gives 1.234568E07 and 1#23E7.
        QTest::newRow("grand") << 12345678.0 << "1.234568E07"
                               << "1#23E7";
        QTest::newRow("petit") << 0.0000015 << "1.5E-06"
                               << "1#5E-6";
        QTest::newRow("limite fixe") << 0.00001 << "0.00001"
                                     << "0#00001";
        QTest::newRow("tres petit") << 1.5e-11 << "1.5E-11"
                                    << "1#5E-11";
        QTest::newRow("tres grand") << 2e12 << "2E12"
                                    << "2E12";
        // At three significant digits 999.96 rounds to 1000, which the short form writes as 1E3.
        QTest::newRow("arrondi") << 999.96 << "999.96"
                                 << "1E3";
        QTest::newRow("nan") << NaN << " "
                             << " ";
    }
    void formats() {
        QFETCH(double, x);
        QFETCH(QString, nombre);
        QFETCH(QString, court);
        for (const bool virgule : {false, true}) {
            QLocale::setDefault(virgule ? QLocale(QLocale::French) : QLocale::c());
            QCOMPARE(FormatNombre(x), nombre);
            QString attendu = court;
            // For example "2#5" is expected as "2,5" under French and as "2.5" under C.
            attendu.replace(QLatin1Char('#'), virgule ? QLatin1Char(',') : QLatin1Char('.'));
            QCOMPARE(FormatCourt(x), attendu);
        }
    }

    void formatFixe() {
        QLocale::setDefault(QLocale(QLocale::French));
        // The default locale is French here, yet these byte strings always use a point; the second
        // argument gives the number of decimals, as 1.235 and 0.5000 show.
        QCOMPARE(FormatNombreFixe(7, 3, 1.23456), QByteArray("1.235"));
        QCOMPARE(FormatNombreFixe(4, 4, 0.5), QByteArray("0.5000"));
        QCOMPARE(FormatNombreFixe(3, 2, NaN), QByteArray(" "));
        QCOMPARE(TexteEntier(-42), QByteArray("-42"));
        QCOMPARE(TexteEntier(0), QByteArray("0"));
    }

    void temps() {
        // The result is a fraction of a day: 3725 s is 3725/86400. A full day of 86400 s is out of
        // range and throws.
        QCOMPARE(SecondesEnHeure(3725) * 86400.0, 3725.0);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, SecondesEnHeure(86400));
        // a is 10:00:01.5 and b is 09:59:00, which are 61.5 s apart.
        const double a = (10 * 3600 + 1.5) / 86400.0, b = (9 * 3600 + 59 * 60) / 86400.0;
        QCOMPARE(EcartSecondes(a, b), 61.5);
        // A date part does not count, only the time of day of the difference.
        QCOMPARE(EcartSecondes(46000.0 + a, 45999.0 + b), 61.5);
        QCOMPARE(EcartSecondes(b, b), 0.0);
    }

    void ordonne_data() {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("mini");
        QTest::addColumn<double>("maxi");
        QTest::newRow("inverses") << 5.0 << 2.0 << 2.0 << 5.0;
        // Equal values are pulled apart by doubling: 3 and 3 give 3 and 6, -3 and -3 give -6 and
        // -3, while 0 and 0 stay as they are.
        QTest::newRow("egaux") << 3.0 << 3.0 << 3.0 << 6.0;
        QTest::newRow("zeros") << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("egaux negatifs") << -3.0 << -3.0 << -6.0 << -3.0;
        QTest::newRow("ordonnes") << -1.0 << 4.0 << -1.0 << 4.0;
    }
    void ordonne() {
        QFETCH(double, a);
        QFETCH(double, b);
        OrdonneMinMax(a, b);
        QTEST(a, "mini");
        QTEST(b, "maxi");
        QVERIFY(a <= b);
    }

    void texte() {
        QString t = QStringLiteral("10µ");
        // The micro and kilo prefixes become exponents; a lone letter and an unlisted one are left
        // unchanged.
        PrefixeEnExposant(t);
        QCOMPARE(t, QStringLiteral("10E-6"));
        t = QStringLiteral("4.7k");
        PrefixeEnExposant(t);
        QCOMPARE(t, QStringLiteral("4.7E+3"));
        t = QStringLiteral("m");
        PrefixeEnExposant(t);
        QCOMPARE(t, QStringLiteral("m"));
        t = QStringLiteral("5Y");
        PrefixeEnExposant(t);
        QCOMPARE(t, QStringLiteral("5Y"));

        const QByteArray codes = versCp1252(CodeGrec(QStringLiteral("Δpκσ")));
        QCOMPARE(codes, QByteArray("\x96pk\x8e"));
        QCOMPARE(ValeurChiffre(QLatin1Char('7')), 7);
        // A character that is not a digit counts as 0.
        QCOMPARE(ValeurChiffre(QLatin1Char('x')), 0);
        QCOMPARE(AvecBarreFinale(QStringLiteral("/home/eleve/Data")),
                 QStringLiteral("/home/eleve/Data/"));
        // A root path and an empty string get no extra slash.
        QCOMPARE(AvecBarreFinale(QStringLiteral("/")), QStringLiteral("/"));
        QCOMPARE(AvecBarreFinale(QString()), QString());
    }

    void codePage() {
        // Every byte survives the trip through text, and "°C" is the byte 0xB0.
        QByteArray tous;
        for (int i = 0; i < 256; ++i)
            tous.append(char(i));
        QCOMPARE(versCp1252(depuisCp1252(tous)), tous);
        QCOMPARE(versCp1252(QStringLiteral("°C €")), QByteArray("\xb0"
                                                                "C \x80"));
        // Characters outside the code page each become one '?', including an emoji that takes two
        // UTF-16 units.
        QCOMPARE(versCp1252(QStringLiteral("σ😀")), QByteArray("??"));
    }
};

QTEST_GUILESS_MAIN(TstUtilitaires)
#include "tst_utilitaires.moc"
