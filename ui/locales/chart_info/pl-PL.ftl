# Texts of the chart-info editor form.

edit-chart = Edytuj chart
level-displayed = Poziom
chart-name = Nazwa
author = Autor chartu
composer = Kompozytor
illustrator = Ilustrator
diff = Trudność
preview-time = Podgląd audio
preview-hint = Użyj formatu „POCZĄTEK - KONIEC”.
invalid-time = Nieprawidłowe parametry podglądu audio.
preview-too-short = Podgląd jest za krótki.
preview-too-long = Podgląd jest za długi.
offset = Przesunięcie
aspect-ratio = Proporcje obrazu
ps = Wskazówka:
aspect-hint = Proporcje podaje się w formacie „szerokość:wysokość” lub jako liczbę rzeczywistą.
force-aspect-ratio = Wymuś proporcje obrazu
dim = Jasność tła
chart-file = Chart
music-file = Muzyka
illu-file = Ilustracja
tip = Porada
intro = Opis
tags = Tagi
tag-exists = Wykryto powtórzony tag.
illegal-input = Niedozwolona wartość.
