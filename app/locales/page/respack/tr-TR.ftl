# Texts of the resource-pack page.

label = KAYNAK PAKETİ
default = Varsayılan
load-failed = Kaynak paketleri yüklenemedi.
info = Bilgi
info-content =
    Ad: { $name }
    Yapımcı: { $author }
    Açıklama: { $desc }
export = Dışa aktar
cant-delete-builtin = Yerleşik kaynak paketi silinemez.
deleted = Başarıyla silindi.
