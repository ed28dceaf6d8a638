# Texts of the rating dialog.

rate = Puanla
filter = Puana göre filtrele
cancel = İptal
confirm = Onayla
lower-bound = Alt sınır
upper-bound = Üst sınır
filter-by-tags = Etiketlere göre filtrele
