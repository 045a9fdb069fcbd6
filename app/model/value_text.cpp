#include "app/model/value_text.h"

#include <QByteArray>
#include <QLocale>
#include <algorithm>
#include <clocale>

#include "platform/text/number_format.h"
#include "platform/text/number_scan.h"

namespace {

constexpr qsizetype kCutLength = 9;

QString Fixed(float value, int decimals) {
    return QString::fromStdString(platform::FormatFixed(static_cast<double>(value), decimals));
}

}  // namespace

void UseDotDecimalSeparator() {
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}

QString FloatText4(float value) { return Fixed(value, 4); }

QString FloatText3(float value) { return Fixed(value, 3); }

QString FloatText7(float value) { return CutToNine(Fixed(value, 7)); }

QString CutToNine(const QString& text) {
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const qsizetype integerLength = point < 0 ? text.size() : point;
    // Cutting digits off the integer part would show a value 10^k times too small.
    if (integerLength > kCutLength) return text.left(integerLength);
    return text.left(kCutLength);
}

std::optional<float> ReadFloat(std::string_view text) { return platform::ScanFloat(text); }

std::optional<float> ReadFloat(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return ReadFloat(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

float ParseFloat(const char* text) { return text ? ParseFloat(std::string_view(text)) : 0.0f; }

float ParseFloat(std::string_view text) { return ReadFloat(text).value_or(0.0f); }

float ParseFloat(const QString& text) { return ReadFloat(text).value_or(0.0f); }

bool IsFloatText(const char* text) { return text && IsFloatText(std::string_view(text)); }

bool IsFloatText(std::string_view text) { return ReadFloat(text).has_value(); }

bool IsFloatText(const QString& text) { return ReadFloat(text).has_value(); }

QString CutFraction(const QString& text, int n) {
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0) return text;
    const qint64 p = point + 1;
    const qint64 length = n > 0 ? p + n : p + n - 1;
    if (length <= 0) return {};
    return text.left(static_cast<qsizetype>(std::min<qint64>(length, text.size())));
}
