#include "TableFixture.h"

#include "core/ByteReader.h"
#include "model/FontExtensions.h"
#include "model/CharacterText.h"
#include "common/ScopedInstance.h"
#include "platform/fonts/FontconfigBackend.h"
#include "platform/fonts/FontconfigShortcuts.h"
#include "table/widgets/RbxCellText.h"

#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QTextLayout>
#include <algorithm>
#include <fontconfig/fontconfig.h>
#include <tuple>

TEST_F(TableTest, FacesReachQtExactlyAndKeepTheirTables) {
    const rbx::Font f = font("RbxCmapTest-Regular").withPointSize(100);
    const auto drawing = rbx::qt::drawingFont(f);
    const QRawFont& raw = drawing->raw();
    ASSERT_TRUE(raw.isValid());
    EXPECT_EQ(raw.fontTable("head"), *f->table(kx::fourCC("head")));
    EXPECT_EQ(raw.pixelSize(), 100);
    const auto text = rbx::qt::textFont(f);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(QRawFont::fromFont(*text).fontTable("head"), *f->table(kx::fourCC("head")));

    // The face written out alone is the same font.
    const QByteArray data = rbx::qt::sfntData(*f.face());
    const auto copy = rbx::FontFace::fromData(data);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->glyphCount(), f->glyphCount());
    EXPECT_EQ(copy->coveredCharacters(), f->coveredCharacters());
    EXPECT_EQ(copy->postScriptName(), f->postScriptName());

    // Metrics from the tables: 1000 units per em, ascender 800, descender -200.
    const auto m = rbx::qt::metrics(f);
    EXPECT_DOUBLE_EQ(m.ascender, 80);
    EXPECT_DOUBLE_EQ(m.descender, -20);
    EXPECT_NEAR(m.boundingRect.height(), 70, 0.01);

    // The ascender alone is read without a font engine of Qt's, at a size none was made for;
    // the whole metrics need one here (the face gives no cap height) and agree with it.
    const rbx::Font small = f.withPointSize(37);
    const int drawingFonts = rbx::qt::DrawingFont::liveCount();
    EXPECT_DOUBLE_EQ(rbx::qt::ascender(small), 29.6);
    EXPECT_EQ(rbx::qt::DrawingFont::liveCount(), drawingFonts);
    EXPECT_DOUBLE_EQ(rbx::qt::metrics(small).ascender, 29.6);
    EXPECT_GT(rbx::qt::DrawingFont::liveCount(), drawingFonts);
}

// Twins of one name in two files (the same font from two makers, or in two formats) are
// one family to Qt; each reaches Qt as itself, by its foundry, with no copy handed over.
TEST_F(TableTest, TwinsOfOneNameReachQtEachAsItself) {
    QFile in(rbxtest::testData(QStringLiteral("fonts/RbxBeta-Regular.ttf")));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray original = in.readAll();
    auto tableAt = [&original](const char* tag) -> qsizetype {
        const kx::ByteReader r(original);
        for (int i = 0; i < r.u16(4); ++i)
            if (original.mid(12 + 16 * i, 4) == tag) return qsizetype(r.u32(12 + 16 * i + 8));
        return -1;
    };
    const qsizetype os2 = tableAt("OS/2"), head = tableAt("head");
    ASSERT_GT(os2, 0);
    ASSERT_GT(head, 0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QList<std::pair<rbx::FaceInfo, QString>> twins;  // each with its foundry
    for (const char* vendor : {"RBXA", "RBXB"}) {
        // The maker's tag, and a version of its own, so that the twins' tables differ.
        QByteArray bytes = original;
        bytes.replace(os2 + 58, 4, vendor);
        bytes[head + 7] = vendor[3];
        const QString path = dir.filePath(QStringLiteral("%1.ttf").arg(QLatin1String(vendor)));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        out.close();
        ASSERT_GE(QFontDatabase::addApplicationFont(path), 0);
        // The foundry as fontconfig's index records it.
        FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(QFile::encodeName(path).constData()), 0, nullptr, nullptr);
        ASSERT_NE(pattern, nullptr);
        const auto face = rbx::FontFace::fromFile(path);
        ASSERT_TRUE(face);
        rbx::FaceInfo info;
        info.postScriptName = face->postScriptName();
        info.family = face->familyName();
        info.style = face->styleName();
        info.file = path;
        info.twin = true;
        FcChar8* foundry = nullptr;
        const bool hasFoundry = FcPatternGetString(pattern, FC_FOUNDRY, 0, &foundry) == FcResultMatch && foundry;
        const QString foundryName = hasFoundry ? QString::fromUtf8(reinterpret_cast<const char*>(foundry)) : QString();
        FcPatternDestroy(pattern);
        ASSERT_FALSE(foundryName.isEmpty());
        twins.append({info, foundryName});
    }
    const QStringList before = QFontDatabase::families();
    for (const auto& [info, foundry] : twins) {
        const rbx::Font f(rbx::FontFace::fromInfo(info, foundry), 20);
        const auto text = rbx::qt::textFont(f);
        ASSERT_TRUE(text.has_value()) << info.file.toStdString();
        EXPECT_EQ(QRawFont::fromFont(*text).fontTable("head"), *f->table(kx::fourCC("head"))) << info.file.toStdString();
    }
    EXPECT_EQ(QFontDatabase::families(), before);
}

TEST_F(TableTest, CellTextsComeFromTheRightFontAndAreKept) {
    const rbx::Font f = font().withPointSize(50);
    RbxCellTextCache cache;
    cache.setFonts(f, rbx::Font());
    const RbxCellText& a = cache.text(U'A', RbxCellTextCache::Kind::Glyphs);
    ASSERT_EQ(a.runs.size(), 1);
    EXPECT_EQ(a.runs[0].glyphIndexes(), QList<quint32>{2});
    EXPECT_NEAR(a.advance, 26, 0.05); // 520 units at 50 per 1000
    EXPECT_NEAR(a.height, 50, 1);
    EXPECT_FALSE(a.missing);
    EXPECT_TRUE(a.hasInk);
    const RbxCellText& text = cache.text(U'A', RbxCellTextCache::Kind::Text);
    EXPECT_NEAR(text.advance, 26, 1);
    EXPECT_TRUE(text.hasInk);
    EXPECT_EQ(cache.size(), 2);
    EXPECT_EQ(&cache.text(U'A', RbxCellTextCache::Kind::Glyphs), &a);
    // A character the font lacks comes out as its missing glyph.
    const RbxCellText& missing = cache.text(0x378, RbxCellTextCache::Kind::Glyphs);
    EXPECT_TRUE(missing.missing);
    EXPECT_FALSE(missing.hasInk);
    cache.setFonts(f.withPointSize(20), rbx::Font());
    EXPECT_EQ(cache.size(), 0);
}


TEST_F(TableTest, SequenceTheFontJoinsStaysOneGlyphWhenDrawnAsText) {
    // U+A0400 stands for "f", a variation selector the font lacks, and "i".
    constexpr char32_t selected = 0xA0400;
    rbxtest::ScopedInstance<RbxVirtualCharacters> sequence(std::make_shared<OneSequence>(selected, QStringLiteral("f\uFE0Fi")));
    const rbx::Font f = font("RbxLigaFi-Regular").withPointSize(40);
    const std::uint32_t ligature = rbx::font::glyphForString(f, QStringLiteral("fi"));
    ASSERT_NE(ligature, 0u);
    RbxCellTextCache cache;
    cache.setFonts(f, rbx::Font());
    const RbxCellText& text = cache.text(selected, RbxCellTextCache::Kind::Text);
    // Another font has the variation selector; still the whole sequence is shaped in the
    // shown font, into its ligature.
    QList<quint32> glyphs;
    for (const QGlyphRun& run : text.runs) {
        EXPECT_EQ(run.rawFont().fontTable("head"), *f->table(kx::fourCC("head")));
        glyphs += run.glyphIndexes();
    }
    EXPECT_TRUE(glyphs.contains(ligature));
    EXPECT_FALSE(glyphs.contains(f->nominalGlyph(U'f')));
    EXPECT_FALSE(glyphs.contains(f->nominalGlyph(U'i')));
}

// A character of the colour emoji font is laid out as Qt's own text layout in that font
// lays it out, whether it is a lone character (from the font's own tables) or not.
TEST_F(TableTest, EmojiTextsAreWhatATextLayoutInTheEmojiFontGives) {
    using Kind = RbxCellTextCache::Kind;
    const rbx::Font emoji = font().withPointSize(40);
    auto laidOutByQt = [&](const QString& s) {
        QTextLayout layout(s, *rbx::qt::textFont(emoji));
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        QList<quint32> glyphs;
        for (const QGlyphRun& run : layout.glyphRuns()) glyphs += run.glyphIndexes();
        return std::tuple(glyphs, line.naturalTextWidth(), line.height());
    };
    RbxCellTextCache cache;
    cache.setFonts(font(), emoji);
    for (char32_t c : {U'A', U'B', U'C', U'a'}) {
        const auto [glyphs, width, height] = laidOutByQt(QString(QChar(c)));
        const RbxCellText& t = cache.text(c, Kind::Emoji);
        ASSERT_EQ(t.runs.size(), 1);
        EXPECT_EQ(t.runs[0].rawFont().pixelSize(), 40);
        EXPECT_EQ(t.runs[0].rawFont().fontTable("head"), *emoji->table(kx::fourCC("head")));
        EXPECT_EQ(t.runs[0].glyphIndexes(), glyphs);
        EXPECT_NE(t.runs[0].glyphIndexes(), QList<quint32>{0});
        EXPECT_NEAR(t.advance, width, 0.5);
        EXPECT_NEAR(t.height, height, 0.5);
        EXPECT_FALSE(t.missing);
        EXPECT_TRUE(t.hasInk);
    }
    // A sequence is shaped as a whole.
    const auto [glyphs, width, height] = laidOutByQt(QStringLiteral("AB"));
    rbxtest::ScopedInstance<RbxVirtualCharacters> sequence(std::make_shared<OneSequence>(0xA0401, QStringLiteral("AB")));
    RbxCellTextCache fresh;
    fresh.setFonts(font(), emoji);
    const RbxCellText& ab = fresh.text(0xA0401, Kind::Emoji);
    QList<quint32> shaped;
    for (const QGlyphRun& run : ab.runs) shaped += run.glyphIndexes();
    EXPECT_EQ(shaped, glyphs);
    EXPECT_NEAR(ab.advance, width, 1);
    EXPECT_NEAR(ab.height, height, 0.5);

    // Another size of the emoji font measures anew.
    cache.setFonts(font(), emoji.withPointSize(20));
    EXPECT_LT(cache.text(U'B', Kind::Emoji).height, 30);
}

// A change of the installed fonts lets go of the faces met before and of the copies Qt was
// given of them: installing and removing fonts does not make the palette grow.
TEST_F(TableTest, AFontChangeReleasesTheFacesAndTheCopiesQtWasGiven) {
    auto* backend = dynamic_cast<rbx::FakeFontBackend*>(&rbx::FontBackend::shared());
    ASSERT_NE(backend, nullptr);
    std::weak_ptr<const rbx::FontFace> shown;
    QString family;
    {
        const rbx::Font alpha = font("RbxAlpha-Regular");
        ASSERT_TRUE(alpha);
        shown = alpha.face();
        family = alpha.familyName();
        // Qt does not know the fixture fonts: it is given the face's file.
        ASSERT_TRUE(rbx::qt::textFont(alpha).has_value());
        ASSERT_TRUE(QFontDatabase::families().contains(family));
    }
    backend->touch();
    ASSERT_TRUE(rbx::qt::textFont(font("RbxCmapTest-Regular")).has_value());
    EXPECT_TRUE(shown.expired());
    EXPECT_FALSE(QFontDatabase::families().contains(family));
}

// Qt's font database filled with one family's installed faces alone takes in every face
// before Qt is asked about a face of another family, which then reaches Qt exactly.
TEST_F(TableTest, QtsFontsHoldingOneFamilyTakeInEveryFaceWhenAskedAboutAnother) {
    const rbxtest::ScopedInstance<rbx::FontBackend> installed(std::make_shared<rbx::FontconfigBackend>());
    const QList<rbx::FaceInfo> faces = installed->faces();
    if (faces.isEmpty()) GTEST_SKIP() << "no fonts installed";
    const rbx::FaceInfo first = faces.first();
    const auto other = std::find_if(faces.begin(), faces.end(), [&](const rbx::FaceInfo& f) {
        return f.family != first.family && f.index == 0 && f.file.endsWith(QLatin1String(".ttf"));
    });
    if (other == faces.end()) GTEST_SKIP() << "one family installed";
    // A family of several foundries is listed once for each ("Family [foundry]").
    auto known = [](const QString& family) {
        const QStringList all = QFontDatabase::families();
        return std::any_of(all.begin(), all.end(), [&](const QString& f) {
            return f == family || f.startsWith(family + QLatin1String(" ["));
        });
    };
    rbx::listOnlyFamily(first.family);
    // Qt fills its database anew once an application font is taken back.
    QFontDatabase::removeApplicationFont(QFontDatabase::addApplicationFont(first.file));
    ASSERT_TRUE(known(first.family));
    ASSERT_FALSE(known(other->family));

    const rbx::Font f = installed->font(other->postScriptName, 40);
    ASSERT_TRUE(f);
    const auto text = rbx::qt::textFont(f);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(QRawFont::fromFont(*text).fontTable("head"), *f->table(kx::fourCC("head")));
    EXPECT_TRUE(known(other->family));
    EXPECT_TRUE(rbx::listedOnlyFamily().isEmpty());
    EXPECT_FALSE(rbx::qt::takeInEveryFace());
}

// A scroll through every character keeps only a bounded number of cell texts: trimmed
// between frames, the texts shown longest ago go first and none of the frame under way;
// the texts asked for after they went are laid out again.
TEST_F(TableTest, CellTextsStayBoundedThroughALongScroll) {
    using Kind = RbxCellTextCache::Kind;
    RbxCellTextCache cache;
    cache.setFonts(font().withPointSize(20), rbx::Font());
    const auto show = [&](char32_t c) {
        cache.text(c, Kind::Glyphs);
        cache.markDrawn(c, Kind::Glyphs);
    };
    // Frames of a hundred cells, each trimming what those before it left.
    int largest = 0;
    const char32_t end = 0x4E00 + 20000;
    for (char32_t c = 0x4E00; c < end; ++c) {
        if ((c - 0x4E00) % 100 == 0) {
            cache.trim();
            cache.beginShowing();
        }
        show(c);
        largest = std::max(largest, cache.size());
    }
    EXPECT_LE(largest, RbxCellTextCache::MaxEntries + 100);
    // An eighth goes at a time, not everything.
    EXPECT_GE(cache.size(), RbxCellTextCache::MaxEntries - RbxCellTextCache::MaxEntries / 8 - 100);
    EXPECT_FALSE(cache.isDrawn(0x4E00, Kind::Glyphs));
    EXPECT_FALSE(cache.isDrawn(end - RbxCellTextCache::MaxEntries - 200, Kind::Glyphs));
    EXPECT_TRUE(cache.isDrawn(end - 1, Kind::Glyphs));
    EXPECT_TRUE(cache.isDrawn(end - 2000, Kind::Glyphs));
    // A frame that asks for more than the bounds keeps all it asked for.
    cache.beginShowing();
    for (char32_t c = 0x4E00; c < 0x4E00 + RbxCellTextCache::MaxEntries + 500; ++c) show(c);
    cache.trim();
    EXPECT_EQ(cache.size(), RbxCellTextCache::MaxEntries + 500);
    const RbxCellText& a = cache.text(U'A', Kind::Glyphs);
    EXPECT_TRUE(a.hasInk);
    EXPECT_FALSE(a.missing);
}
