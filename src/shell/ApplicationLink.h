#pragma once
// A launch link in the app's own URL scheme, parsed at construction:
//
//   scheme ":" domain "/" view "/" key=value&key=value...
//
// Only the text between the first and the second ":" is read. Its first
// "/"-segment (when not empty) is the domain; the second is the view; the
// parameters are the last segment, cut before its first ",", percent-decoded
// as a whole, split at "&" and "=", and each value decoded once more (so a
// value carrying "&" or "=" is encoded twice). A piece without "=" is
// ignored, the value ends at a second "=", a later key replaces an earlier
// one and keys are compared exactly. Parameter text that is not valid
// percent-encoding makes the whole link invalid (isValid() false, every
// member its default).
//
// "id" keeps the part after the first "-" (up to a second one) and reads as a
// positive integer; anything else leaves it 0.
#include <QString>

class ApplicationLink {
public:
    ApplicationLink(const QString &defaultDomain, const QString &link);

    bool isValid() const { return m_valid; }
    QString protocol() const { return m_protocol; }
    QString domain() const { return m_domain; }
    QString view() const { return m_view; }
    QString conn() const { return m_conn; }
    QString dskey() const { return m_dskey; }
    bool go() const { return m_go; }
    int id() const { return m_id; }
    QString language() const { return m_language; }
    QString meetname() const { return m_meetname; }
    QString mpass() const { return m_mpass; }
    QString name() const { return m_name; }
    QString title() const { return m_title; }
    QString email() const { return m_email; }
    void setEmail(const QString &email) { m_email = email; }
    QString token() const { return m_token; }
    QString u() const { return m_u; }

    // Strict percent-decoding: false for a "%" not followed by two hex digits
    // or bytes that are not UTF-8.
    static bool percentDecode(const QString &text, QString *out);

private:
    void store(const QString &key, const QString &value);

    bool m_valid = true;
    QString m_protocol;
    QString m_domain;
    QString m_view;
    QString m_conn;
    QString m_dskey;
    bool m_go = false;
    int m_id = 0;
    QString m_language;
    QString m_meetname;
    QString m_mpass;
    QString m_name;
    QString m_title;
    QString m_email;
    QString m_token;
    QString m_u;
};
