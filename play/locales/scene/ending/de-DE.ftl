# Texts of the results screen.

retry = WIEDERHOLEN
proceed = WEITER
detail = DETAILS
new-best = NEUE BESTLEISTUNG
max-combo = MAX. KOMBO
rks-delta = RKS-ÄNDERUNG
accuracy = Genauigkeit
error = Abweichung
uploading = Ergebnis wird hochgeladen…
uploaded = Ergebnis hochgeladen.
upload-failed = Hochladen fehlgeschlagen.
upload-cancel = Hochladen abbrechen
upload-retry = Erneut hochladen
still-uploading = Ergebnis wird in die Bestenliste geladen…
