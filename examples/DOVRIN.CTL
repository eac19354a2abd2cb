* The month's printing: three files, each set up as it needs.
* The letter in one column, large print, printed on one side.
LETTER.TXT  NC=1 LPI=1 CPI=1 DP=N
* The price list in two columns, small print, Courier bold heading.
prices.txt  NC=2 LPI=3 CPI=3 HF=03 DF=02
* Two columns and one side still hold; no heading this time.
README.TXT  PH=N
END
