#pragma once

#include "design/components/CardFrame.h"

class QWidget;

// "How it works": three numbered steps for connecting a phone and a note that
// nothing needs installing. The scanning step shows only while there is a
// code to scan.
class PhoneStepsCard final : public CardFrame {
    Q_OBJECT

public:
    explicit PhoneStepsCard(QWidget* parent = nullptr);

    void setScanShown(bool shown);

private:
    QList<QWidget*> m_steps;
};
