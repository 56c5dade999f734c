#pragma once

#include <QImage>
#include <QWidget>

// A background for the MDI client: a tiled picture or the plain inactive
// border colour, with the program name in the bottom-right corner. The frame
// builds one and keeps the client's own background, so it is never attached.
class CLogoMdi : public QWidget {
    Q_OBJECT
public:
    explicit CLogoMdi(QWidget* parent = nullptr);

    void SetImage(const QImage& image);
    void SetText(const QString& text) { m_text = text; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_image;
    QString m_text = QStringLiteral("ORX");
};
