    2
TIP LOADS AT JOINT 3                                            
    1      .000      .000      .000
    3     3.000    -2.000     1.600     4.000      .000      .000
    0
SELF WEIGHT AND A POINT LOAD ALONG -Z                           
    0      .000    -1.000      .000
    1
    1    1    Z        -3.0000     .0000     .5000     .0000
